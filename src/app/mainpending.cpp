// Commands whose exchanges are not in this build yet.
#include "app/mainwindow.h"

void MainWindow::Configure() {}
bool MainWindow::Firmware()
{
    return false;
}
void MainWindow::configReplyTick() {}
void MainWindow::firmwareTick() {}
