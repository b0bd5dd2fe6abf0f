// The main window's start-up and shutdown, its timers, and the table
// selection that decides the current device.
#include "app/mainwindow.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimerEvent>

#include "app/firmwareupload.h"
#include "app/monitorsession.h"
#include "dialogs/messageerr.h"
#include "link/addresstext.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"
#include "monitor/monitor.h"

MainWindow::MainWindow(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("MainWindow") : name);
    setModal(modal);
    buildForm();
    languageChange();
    init();
}

MainWindow::~MainWindow()
{
    destroy();
}

void MainWindow::init()
{
    // Narrower name column than the classic layout, so that the firmware
    // and "NN of 92 dB" texts show whole in today's fonts.
    const int widths[5] = {215, 100, 70, 85, 70};
    for (int c = 0; c < 5; ++c)
        MainTable->setColumnWidth(c, widths[c]);

    loadSettings();

    currentIP = DeviceSocket::Broadcast;
    monitorWindow = nullptr;
    mainLink = new DeviceLink(this);
    mainLink->shareDigestRecord(m_digests);
    mainLink->setDestination(DeviceSocket::Broadcast);
    connect(mainLink, &DeviceLink::gaveUp, this, &MainWindow::linkGaveUp);
    connect(mainLink, &DeviceLink::packetTick, this, &MainWindow::packetTick);
    createMonitorSession();

    monitorBuffer = QByteArray(DeviceLink::BufferSize, '\0');
    keyCode = QByteArray(packet::ChallengeSize, '\0');
    replayActive = false;
    tableMode = true;

    mainError = new MessageErr(this, QStringLiteral("mes"), true);
    mainError->hide();
    createScanTableDialog();

    refreshSeconds = spinBoxRefr->value();
    createMonitorWindow();
    setDeviceButtons(false);
    if (!m_startupMessage.isEmpty())
        showError(m_startupMessage, 150, 10, 10);
}

void MainWindow::destroy()
{
    if (m_firmware)
        m_firmware->abandon();
    stopAllTimers();
    delete m_monitor;
    m_monitor = nullptr;
    delete mainLink;
    mainLink = nullptr;
    if (monitorWindow) {
        monitorWindow->hide();
        delete monitorWindow.data();
    }
    scanTableDialog = nullptr; // a child: goes with the window
    delete mainError;
    mainError = nullptr;
}

void MainWindow::stopTimer(int &id)
{
    timerid::stop(*this, id);
}

void MainWindow::restartTimer(int &id, int ms)
{
    timerid::restart(*this, id, ms);
}

void MainWindow::stopAllTimers()
{
    stopAllTimersButUpload();
    StopPacketTimers();
}

void MainWindow::stopAllTimersButUpload()
{
    for (int *id : {&pingTimer, &replayTimer})
        stopTimer(*id);
    if (m_monitor)
        m_monitor->stopAll();
    stopPacketTimersButUpload();
    liveMonitoringStopped();
}

void MainWindow::StopPacketTimers()
{
    if (mainLink)
        mainLink->StopPacketTimers();
    // Whatever stops the packet timers ends a running upload where it is.
    if (m_firmware)
        m_firmware->stopPump();
}

void MainWindow::StopL()
{
    // The miss count belongs to the exchange that reads: none is left to clear.
    StopPacketTimers();
}

void MainWindow::TimeOut(int timid)
{
    for (int *id : {&pingTimer, &replayTimer})
        if (*id == timid)
            stopTimer(*id);
    m_monitor->timeOut(timid);
}

void MainWindow::linkGaveUp(bool report)
{
    // A read that gives up without a word ends only the exchange's own
    // packet timers: its exchange reads once more and reports, or goes on.
    // Monitoring, background logging and the on-line checks never end
    // without the user being told.
    if (!report) {
        StopPacketTimers();
        return;
    }
    // The device is silent: everything that runs stops, and nothing
    // restarts by itself.
    stopAllTimers();
    showNoReply();
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // A tick that falls while an exchange waits in one of its dialogs would
    // start a second exchange inside the first: skip it.
    if (id == NoTimer || exchangeBusy())
        return;
    // The refresh and background timers are the monitor session's: their
    // ticks come through it (createMonitorSession).
    if (id == pingTimer)
        pingTick();
    else if (id == replayTimer)
        replayTick();
}

void MainWindow::packetTick(exch::PacketSlot slot)
{
    if (exchangeBusy())
        return;
    switch (slot) {
    case exch::PacketSlot::ConfigReply:
        configReplyTick();
        break;
    case exch::PacketSlot::NewAddressRescan:
        newIPRescanTick();
        break;
    case exch::PacketSlot::FirmwarePump:
        firmwareTick();
        break;
    case exch::PacketSlot::DefaultsRescan:
        defaultsRescanTick();
        break;
    case exch::PacketSlot::None:
        break;
    }
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // The main window is a dialog: Enter and Escape must neither press the
    // default button nor close it. Only the arrow keys page a replay.
    if (event->key() == Qt::Key_Left)
        replayKey(-1);
    else if (event->key() == Qt::Key_Right)
        replayKey(1);
}

void MainWindow::setDeviceButtons(bool enabled)
{
    for (QPushButton *b : {pushButtonMW3, pushButtonMW4, pushButtonMW8, pushButtonMW7, pushButtonMW2})
        b->setEnabled(enabled);
}

void MainWindow::showError(const QString &text, int r, int g, int b)
{
    mainError->ShowText(text, QColor(r, g, b));
    mainError->show();
}

void MainWindow::actualize()
{
    if (!tableMode)
        return;
    const int row = MainTable->currentRow();
    const QTableWidgetItem *item = row >= 0 ? MainTable->item(row, 1) : nullptr;
    const QString text = item ? item->text() : QString();
    const bool accepted = parseIp(text, currentIPBytes);
    if (accepted)
        currentIP = BytesToIP(currentIPBytes);
    mainLink->setDestination(currentIP);
    setDeviceButtons(!text.isEmpty() && accepted);
}

void MainWindow::SetIP()
{
    StopPacketTimers();
    const int row = MainTable->currentRow();
    const QTableWidgetItem *item = row >= 0 ? MainTable->item(row, 1) : nullptr;
    parseIp(item ? item->text() : QString(), currentIPBytes);
    currentIP = BytesToIP(currentIPBytes);
}

void MainWindow::DShowData(unsigned char *, int) {}
void MainWindow::ShowAIP(unsigned long) {}
void MainWindow::DShowStat(bool) {}
