// The main window's firmware command: FirmwareUpload does the work; the
// window lends it its dialogs' parent, its current device, its timers and
// its recovery dialog.
#include <QColor>

#include "app/busyguard.h"
#include "app/firmwareupload.h"
#include "app/mainwindow.h"
#include "dialogs/messageerr.h"
#include "exchange/devicelink.h"

FirmwareUpload *MainWindow::firmwareUpload()
{
    if (m_firmware)
        return m_firmware;
    FirmwareUpload::Window window;
    window.widget = this;
    window.currentDevice = [this]() {
        return currentIP;
    };
    window.serialText = [this]() {
        return serialText();
    };
    window.stopAllTimers = [this]() {
        stopAllTimers();
    };
    window.closeMonitor = [this]() {
        deleteMonitorWindow();
    };
    window.openRecovery = [this](const QByteArray &key) {
        openRecovery(key);
    };
    window.showError = [this](const QString &text, const QColor &colour) {
        mainError->ShowText(text, colour);
        mainError->show();
    };
    // The upload talks through the window's own link: its pump ticks arrive
    // with the window's other packet ticks, and a silent device gives up
    // through the window like every other exchange.
    m_firmware = new FirmwareUpload(window, mainLink);
    return m_firmware;
}

bool MainWindow::Firmware()
{
    BusyGuard busy(this);
    return firmwareUpload()->Firmware();
}

bool MainWindow::UploadFirmware()
{
    BusyGuard busy(this);
    return firmwareUpload()->UploadFirmware();
}

void MainWindow::firmwareTick()
{
    if (m_firmware)
        m_firmware->pumpTick();
}

void MainWindow::stopPacketTimersButUpload()
{
    if (!m_firmware || !m_firmware->pumping()) {
        StopPacketTimers();
        return;
    }
    for (int i = 0; i < exch::PacketSlotCount; ++i)
        if (exch::PacketSlot(i) != exch::PacketSlot::FirmwarePump)
            mainLink->stopPacketTimer(exch::PacketSlot(i));
}
