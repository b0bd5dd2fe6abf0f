// Live monitoring ("&Monitor" and its refresh) and background logging: the
// password, the monitor logins over the window's link, and what the window
// does with each outcome.
#include <QSpinBox>

#include <cstring>

#include "app/busyguard.h"
#include "app/latewait.h"
#include "app/mainwindow.h"
#include "dialogs/messageerr.h"
#include "dialogs/outcometexts.h"
#include "dialogs/password.h"
#include "exchange/monitorops.h"
#include "link/addresstext.h"
#include "link/devicepacket.h"
#include "link/settingsrecord.h"
#include "monitor/core/monitorlog.h"
#include "monitor/core/monitorrecord.h"
#include "monitor/monitor.h"
#include "monitor/monitorlogs.h"

namespace
{
// Refreshes in a row that may fail without a word; the next failure ends
// live monitoring with a message.
constexpr int SilentRefreshMisses = 3;

const unsigned char *bytesOf(const QByteArray &buffer)
{
    return reinterpret_cast<const unsigned char *>(buffer.constData());
}
} // namespace

void MainWindow::createMonitorWindow()
{
    // A child of the main window, so that closing the main window ends the
    // program whatever the monitor window shows.
    monitorWindow = new Monitor(this, QStringLiteral("Monitor"), Qt::Dialog);
    monitorWindow->hide();
    new MonitorLogs(monitorWindow);
    connect(monitorWindow, &Monitor::replayStep, this, &MainWindow::replayKey);
}

void MainWindow::deleteMonitorWindow()
{
    if (monitorWindow) {
        monitorWindow->hide();
        delete monitorWindow.data();
    }
    // A replay has nothing left to show its records in.
    replayStopped();
}

void MainWindow::liveMonitoringStopped()
{
    if (monitorWindow)
        monitorWindow->showStopped();
}

QString MainWindow::monitorLogPath() const
{
    const QString name = settings.logFileName.isEmpty() ? settingsfile::defaultLogName() : settings.logFileName;
    return logFilePath(settingsFolder, name);
}

bool MainWindow::checkLogTarget(const QString &path)
{
    if (usableLogFile(path, settingsFilePath(settingsFolder)))
        return true;
    showError(monlog::notALogText(path), 150, 10, 10);
    return false;
}

void MainWindow::storeRecord(const QByteArray &record, std::uint32_t device)
{
    std::memset(monitorBuffer.data(), 0, monrec::RecordSize);
    std::memcpy(monitorBuffer.data(), record.constData(),
                std::size_t(qMin<qsizetype>(record.size(), monrec::RecordSize)));
    monrec::writeOverlayAddress(reinterpret_cast<unsigned char *>(monitorBuffer.data()), device);
}

void MainWindow::showNoReply()
{
    OutcomeTexts::showNoReply(mainError);
}

void MainWindow::passwordRefused()
{
    StopPacketTimers();
    OutcomeTexts::showWrongPassword(mainError);
    devicePassword.clear();
}

void MainWindow::monitorPasswordRefused()
{
    stopTimer(refreshTimer);
    deleteMonitorWindow();
    passwordRefused();
}

void MainWindow::showUnexpectedReply()
{
    showError(tr("Tarv device sent an unexpected reply.\nPlease check connection and power source."), 150, 10, 10);
}

void MainWindow::ShowMonitor()
{
    refreshMisses = 0;
    refreshPasswordCheck = PasswordCheck::Unknown;
    replayStopped();
    stopPacketTimersButUpload();
    stopTimer(refreshTimer);
    liveMonitoringStopped();
    if (!requireDevice())
        return;

    devicePassword.clear();
    {
        Password password(this, QStringLiteral("pas"), true);
        BusyGuard busy(this);
        if (password.exec() != 1)
            return;
        devicePassword = password.GetPassword();
    }
    StopPacketTimers();
    backgroundPasswordCheck = PasswordCheck::Unknown;

    mainLink->setDestination(currentIP);
    waitOutLateAnswers(this, *mainLink, packet::MonitorPort);
    const exch::Outcome outcome = exch::monitorFirstRecord(*mainLink, devicePassword);
    switch (outcome.status) {
    case exch::Status::Done:
        break;
    case exch::Status::Blocked:
        if (monitorWindow)
            monitorWindow->hide();
        devicePassword.clear();
        openRecovery(outcome.data);
        return;
    case exch::Status::WrongPassword:
        monitorPasswordRefused();
        return;
    case exch::Status::NoReply:
        showNoReply();
        return;
    case exch::Status::Refused:
        showUnexpectedReply();
        return;
    case exch::Status::NotDevice:
        requireDevice();
        return;
    }

    refreshPasswordCheck = PasswordCheck::Accepted;
    monitoredIP = currentIP;
    monitorBuffer.fill('\0');
    storeRecord(outcome.data, monitoredIP);
    if (!monitorWindow)
        createMonitorWindow();
    const QString log = monitorLogPath();
    const bool useLog = settings.useLogFile != 0 && checkLogTarget(log);
    monitorWindow->SetBehaviour(log, useLog ? char(settings.useLogFile) : char(0), char(settings.floatingColours),
                                false);
    // Before the first record, so that its rate uses this session's interval.
    refreshSeconds = spinBoxRefr->value();
    monitorWindow->show();
    monitorWindow->raise();
    monitorWindow->showmon(bytesOf(monitorBuffer), refreshSeconds, devicePassword);
    restartTimer(refreshTimer, refreshSeconds * 1000);
}

bool MainWindow::doubtWrongPassword(PasswordCheck &check)
{
    // A password the device has accepted in this run and now refuses may
    // have been refused for a digest of a challenge that was not its
    // latest (an answer to an earlier login, come late). Only a refusal of
    // a fresh login, once every late answer is in, is believed.
    if (check != PasswordCheck::Accepted) {
        check = PasswordCheck::Unknown;
        return false;
    }
    check = PasswordCheck::Doubted;
    mainLink->expectLateAnswers(exch::LateAnswerMs);
    return true;
}

void MainWindow::refreshTick()
{
    if (!monitorWindow || monitorWindow->isHidden()) {
        stopTimer(refreshTimer);
        return;
    }
    // The answer to an earlier login may still come: a new login now could
    // take it for its own (a stale challenge makes a digest the device
    // refuses). The tick waits for the next one.
    if (mainLink->lateAnswersDue())
        return;
    // The device of this session, whatever has become the current device since.
    mainLink->setDestination(monitoredIP);
    const exch::Outcome outcome = exch::monitorRefreshSample(*mainLink, devicePassword, refreshMisses);
    if (outcome.status == exch::Status::WrongPassword && doubtWrongPassword(refreshPasswordCheck)) {
        ++refreshMisses;
        return;
    }
    switch (outcome.status) {
    case exch::Status::Done:
        refreshMisses = 0;
        refreshPasswordCheck = PasswordCheck::Accepted;
        storeRecord(outcome.data, monitoredIP);
        monitorWindow->showmon(bytesOf(monitorBuffer), refreshSeconds, devicePassword);
        // A changed interval takes effect from here on, for the ticks and
        // for the rates of the records they bring.
        stopTimer(refreshTimer);
        if (monitorWindow && !monitorWindow->isHidden()) {
            refreshSeconds = spinBoxRefr->value();
            refreshTimer = startTimer(refreshSeconds * 1000);
        }
        return;
    case exch::Status::Blocked: {
        StopPacketTimers();
        devicePassword.clear();
        if (openRecovery(outcome.data))
            stopTimer(refreshTimer);
        else
            stopAllTimers();
        deleteMonitorWindow();
        return;
    }
    case exch::Status::WrongPassword:
        monitorPasswordRefused();
        return;
    case exch::Status::NoReply:
    case exch::Status::Refused:
    case exch::Status::NotDevice:
        break;
    }
    // No record this time. A silent device past the silent misses has made
    // the link give up already (all timers stopped, message shown); a device
    // that keeps answering with something else ends the same way.
    ++refreshMisses;
    if (refreshTimer == NoTimer || refreshMisses <= SilentRefreshMisses)
        return;
    stopAllTimers();
    if (outcome.status == exch::Status::Refused)
        showUnexpectedReply();
    else
        showNoReply();
}

void MainWindow::CloseMon()
{
    stopTimer(refreshTimer);
    deleteMonitorWindow();
}

void MainWindow::TimerUpdate()
{
    refreshSeconds = spinBoxRefr->value();
    restartTimer(refreshTimer, refreshSeconds * 1000);
}

void MainWindow::backgroundTick()
{
    // Nothing protected goes to a broadcast address: logging waits until a
    // single device is the current one.
    if (!isDeviceAddress(currentIP))
        return;
    bool accepted = true;
    if (devicePassword.isEmpty()) {
        stopTimer(backgroundTimer);
        Password password(this, QStringLiteral("pas"), true);
        BusyGuard busy(this);
        accepted = password.exec() == 1;
        if (accepted)
            devicePassword = password.GetPassword();
        backgroundPasswordCheck = PasswordCheck::Unknown;
    }
    restartTimer(backgroundTimer, settings.backgroundIntervalMs());
    if (!accepted) {
        backgroundPasswordCheck = PasswordCheck::Unknown;
        return;
    }
    // As the refresh: no login while an earlier one's answer may still come.
    if (mainLink->lateAnswersDue())
        return;

    const std::uint32_t device = currentIP;
    mainLink->setDestination(device);
    const exch::Outcome outcome = exch::monitorBackgroundSample(*mainLink, devicePassword);
    if (outcome.status == exch::Status::WrongPassword && doubtWrongPassword(backgroundPasswordCheck))
        return;
    switch (outcome.status) {
    case exch::Status::Done:
        backgroundPasswordCheck = PasswordCheck::Accepted;
        break;
    case exch::Status::Blocked:
        if (monitorWindow) {
            stopTimer(refreshTimer);
            deleteMonitorWindow();
        }
        devicePassword.clear();
        StopPacketTimers();
        openRecovery(outcome.data);
        return;
    case exch::Status::WrongPassword:
        monitorPasswordRefused();
        return;
    case exch::Status::NoReply:
        // Silence has been reported by the link; a record cut short has not.
        if (!outcome.data.isEmpty())
            showNoReply();
        return;
    case exch::Status::Refused:
        showUnexpectedReply();
        return;
    case exch::Status::NotDevice:
        return;
    }

    storeRecord(outcome.data, device);
    const QString log = monitorLogPath();
    QString error;
    // Like the window's records, each one names its device in bytes 124..127.
    if (monlog::appendRecord(log, monlog::logRecord(bytesOf(monitorBuffer)), &error,
                             settingsFilePath(settingsFolder))) {
        backgroundWriteFailed = false;
        return;
    }
    // Said once, not at every tick, until a record is written again.
    if (backgroundWriteFailed)
        return;
    backgroundWriteFailed = true;
    showError(error, 150, 10, 10);
}
