// Commands whose exchanges are not in this build yet.
#include "app/mainwindow.h"

void MainWindow::ShowMonitor() {}
void MainWindow::CloseMon() {}
void MainWindow::TimerUpdate() {}
void MainWindow::FromFile() {}
void MainWindow::MonNextPage() {}
void MainWindow::MonPrevPage() {}
void MainWindow::MonAuto() {}
void MainWindow::backgroundTick() {}
void MainWindow::replayTick() {}
void MainWindow::refreshTick() {}
void MainWindow::createMonitorWindow() {}
