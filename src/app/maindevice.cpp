// The current device when it is typed: the on-line check, the probe, and
// what the window knows of the device (its serial number).
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "app/mainwindow.h"
#include "dialogs/outcometexts.h"
#include "exchange/devicecontrol.h"
#include "link/addresstext.h"

void MainWindow::setOnlineLabel(Online state)
{
    switch (state) {
    case Online::Off:
        textLabelOFF->setText(tr("<font color=\"#dc0000\"><b>OFF Line</b></font>"));
        break;
    case Online::Checking:
        textLabelOFF->setText(tr("<font color=\"#009deb\"><b>Checking...</b></font>"));
        break;
    case Online::On:
        textLabelOFF->setText(tr("<font color=\"#00aa00\"><b>ON Line</b></font>"));
        break;
    }
}

bool MainWindow::ping()
{
    setOnlineLabel(Online::Off);
    stopTimer(pingTimer);
    if (parseIp(lineEditMW1->text(), currentIPBytes)) {
        currentIP = BytesToIP(currentIPBytes);
        mainLink->setDestination(currentIP);
        // A broadcast or 0.0.0.0 is typed but never checked: the check
        // would take any device's answer for this one's.
        if (isDeviceAddress(currentIP)) {
            setOnlineLabel(Online::Checking);
            pingTimer = startTimer(1000);
        }
    }
    return true;
}

void MainWindow::pingTick()
{
    // The configuration read's late path and the firmware pump wait for the
    // device's answers on this same link: a check now would take one of them
    // for its own, or drop it. The check waits for its next tick.
    if (mainLink->packetTimerRunning(exch::PacketSlot::ConfigReply) ||
        mainLink->packetTimerRunning(exch::PacketSlot::FirmwarePump)) {
        restartTimer(pingTimer, 2000);
        return;
    }
    // The check asks the current device, wherever the last exchange pointed
    // the link (between a change of address and its search: the broadcast).
    const exch::Outcome answer = exch::checkOnline(*mainLink, currentIP);
    if (answer.ok()) {
        setOnlineLabel(Online::On);
        // A DeviceInfo cut before the end of the serial number (bytes 8..13)
        // tells nothing of it: zeros in its place would be shown as the serial.
        if (answer.data.size() >= exch::DeviceInfoSerialEnd)
            m_checkedSerial = exch::deviceInfoSerial(answer.data);
        else if (m_checkedAddress != currentIP)
            m_checkedSerial.clear();
        m_checkedAddress = currentIP;
        restartTimer(pingTimer, 2000);
    } else {
        setOnlineLabel(Online::Off);
        stopTimer(pingTimer);
    }
}

bool MainWindow::ConnectToIP()
{
    if (!parseIp(lineEditMW1->text(), currentIPBytes))
        return false;
    currentIP = BytesToIP(currentIPBytes);
    mainLink->setDestination(currentIP);
    CheckDevice();
    return true;
}

bool MainWindow::CheckDevice()
{
    const exch::Outcome answer = exch::probeDevice(*mainLink, currentIP);
    if (answer.status == exch::Status::NotDevice)
        requireDevice();
    tableMode = !answer.ok();
    setDeviceButtons(answer.ok());
    return true;
}

bool MainWindow::requireDevice()
{
    if (isDeviceAddress(currentIP))
        return true;
    OutcomeTexts::showWrongAddress(mainError);
    return false;
}

QString MainWindow::serialText() const
{
    // The selected row first: a device listed twice shows the row's serial.
    const int current = MainTable->currentRow();
    if (current >= 0 && current < exch::SearchRows && m_rows[std::size_t(current)].ip == currentIP)
        return m_rows[std::size_t(current)].serialText;
    for (const exch::DeviceRow &row : m_rows)
        if (!row.empty() && row.ip == currentIP)
            return row.serialText;
    if (m_checkedAddress == currentIP && !m_checkedSerial.isEmpty())
        return m_checkedSerial;
    return QString();
}
