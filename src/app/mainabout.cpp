#include "app/mainwindow.h"
#include "dialogs/tarvabout.h"

void MainWindow::TarvAb()
{
    StopPacketTimers();
    auto *about = new TarvAbout(this, QStringLiteral("about"), Qt::Dialog, Qt::ApplicationModal);
    about->show();
}
