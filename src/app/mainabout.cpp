/*
 * Shows the About box, stopping every packet timer except the upload's.
 */
#include "app/mainwindow.h"
#include "dialogs/tarvabout.h"

void MainWindow::TarvAb()
{
    stopPacketTimersButUpload();
    auto *about = new TarvAbout(this, QStringLiteral("about"), Qt::Dialog, Qt::ApplicationModal);
    about->show();
}
