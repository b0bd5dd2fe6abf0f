// The settings file, the scan-table dialog and the preferences.
#include "app/busyguard.h"
#include "app/mainwindow.h"
#include "app/monitorsession.h"
#include "dialogs/iptable.h"
#include "dialogs/preferences.h"

void MainWindow::loadSettings()
{
    const StartupSettings startup = loadStartupSettings(settingsFolder);
    settings = startup.working;
    m_startupMessage = startup.message;
}

void MainWindow::rereadSettings()
{
    // An invalid or missing file leaves the working settings as they are.
    readSettingsFile(settingsFilePath(settingsFolder), settings);
}

void MainWindow::createScanTableDialog()
{
    scanTableDialog = new IPtable(this, QStringLiteral("iptable"), true, settingsFolder);
    scanTableDialog->hide();
}

void MainWindow::showIPtable()
{
    rereadSettings();
    scanTableDialog->setData(settings.ScanIpTable);
    scanTableDialog->show();
}

void MainWindow::Settings()
{
    Preferences dialog(this, QStringLiteral("setdialog"), true, settingsFolder);
    {
        BusyGuard busy(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    rereadSettings();
    // Switching background monitoring off stops a timer that runs; switching
    // it on again replaces the running one rather than adding a second.
    m_monitor->stopBackground();
    if (settings.bgMonitoring == 1)
        m_monitor->startBackground(settings.backgroundIntervalMs());
}
