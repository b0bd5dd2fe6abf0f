// Live monitoring ("&Monitor" and its refresh) and background logging: the
// password, the monitor logins over the window's link, and what the window
// does with each outcome.
#include <QSpinBox>

#include <cstring>

#include "app/busyguard.h"
#include "app/latewait.h"
#include "app/mainwindow.h"
#include "app/monitorsession.h"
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

// Whether the device answered a monitor login at all, for the session's
// hold (what it made of the digest goes into the link's record).
void noteAnswer(MonitorSession &session, std::uint32_t device, const exch::Outcome &outcome)
{
    switch (outcome.status) {
    case exch::Status::Done:
        session.answered(device);
        break;
    case exch::Status::NoReply:
        // A record cut short is an answer; silence is not.
        if (outcome.data.isEmpty())
            session.unanswered(device);
        else
            session.answered(device);
        break;
    case exch::Status::NotDevice:
        break;
    case exch::Status::Blocked:
    case exch::Status::Refused:
    case exch::Status::WrongPassword:
        session.answered(device);
        break;
    }
}
} // namespace

void MainWindow::createMonitorWindow()
{
    // A child of the main window, so that closing the main window ends the
    // program whatever the monitor window shows.
    monitorWindow = new Monitor(this, QStringLiteral("Monitor"), Qt::Dialog);
    monitorWindow->hide();
    // Its log downloads count towards the same lock-out as the window's logins.
    (new MonitorLogs(monitorWindow))->link().shareDigestRecord(m_digests);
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
    std::memset(monitorBuffer.data(), 0, monrec::MonitorRecordSize);
    std::memcpy(monitorBuffer.data(), record.constData(),
                std::size_t(qMin<qsizetype>(record.size(), monrec::MonitorRecordSize)));
    monrec::writeOverlayAddress(reinterpret_cast<unsigned char *>(monitorBuffer.data()), device);
}

void MainWindow::showNoReply()
{
    OutcomeTexts::showNoReply(mainError);
}

void MainWindow::passwordRefused()
{
    // Refused by another exchange of the device watched (or logged): the
    // monitor's ticks do not log in with it again. Another device's refusal
    // of the same password says nothing about the watched one.
    const bool watched = m_monitor->refreshTimer() == NoTimer || monitoredIP == currentIP;
    if (watched && m_monitor->hasPassword() && m_monitor->password() == devicePassword) {
        m_monitor->forgetPassword();
        m_monitor->stopRefresh();
        liveMonitoringStopped();
    }
    StopPacketTimers();
    OutcomeTexts::showWrongPassword(mainError);
    devicePassword.clear();
}

void MainWindow::monitorPasswordRefused()
{
    m_monitor->stopRefresh();
    m_monitor->forgetPassword();
    deleteMonitorWindow();
    StopPacketTimers();
    OutcomeTexts::showWrongPassword(mainError);
    devicePassword.clear();
}

bool MainWindow::maySendPassword()
{
    mainLink->setDestination(currentIP);
    const BusyGuard busy(this);
    return OutcomeTexts::maySendPassword(this, *mainLink);
}

void MainWindow::stopBeforeLock(bool refresh, std::uint32_t device)
{
    if (mainLink->digests().lastRefused(device)) {
        if (refresh) {
            monitorPasswordRefused();
            return;
        }
        m_monitor->forgetPassword();
        OutcomeTexts::showWrongPassword(mainError);
    } else {
        OutcomeTexts::show(mainError, OutcomeTexts::passwordsUnanswered(), OutcomeTexts::failureColour());
    }
    if (refresh) {
        m_monitor->stopRefresh();
        liveMonitoringStopped();
    } else {
        // Until the preferences start it again.
        m_monitor->stopBackground();
    }
}

void MainWindow::createMonitorSession()
{
    MonitorSession::Window window;
    window.busy = [this]() {
        return exchangeBusy();
    };
    window.waitingLate = [this]() {
        return m_lateWait > 0;
    };
    window.tick = [this](MonitorSession::Tick tick) {
        if (tick == MonitorSession::Tick::Refresh)
            refreshTick();
        else
            backgroundTick();
    };
    window.heldLogin = [this](MonitorSession::Tick tick) {
        if (tick == MonitorSession::Tick::Refresh)
            refreshTick();
        else
            backgroundLogin();
    };
    m_monitor = new MonitorSession(*mainLink, window, this);
}

void MainWindow::showUnexpectedReply()
{
    showError(tr("Tarv device sent an unexpected reply.\nPlease check connection and power source."), 150, 10, 10);
}

void MainWindow::ShowMonitor()
{
    m_monitor->setRefreshMisses(0);
    replayStopped();
    stopPacketTimersButUpload();
    m_monitor->stopRefresh();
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
    if (!maySendPassword())
        return;
    const exch::DigestRecord::Allowance once(*m_digests, currentIP);
    StopPacketTimers();
    // Closing either window meanwhile ends the command: the user no longer wants to watch.
    if (!waitOutLateAnswers(this, *mainLink, packet::MonitorPort, monitorWindow))
        return;
    m_monitor->setPassword(devicePassword);
    const exch::Outcome outcome = exch::monitorFirstRecord(*mainLink, devicePassword);
    noteAnswer(*m_monitor, currentIP, outcome);
    switch (outcome.status) {
    case exch::Status::Done:
        break;
    case exch::Status::Blocked:
        if (monitorWindow)
            monitorWindow->hide();
        devicePassword.clear();
        m_monitor->forgetPassword();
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
    m_monitor->startRefresh(refreshSeconds * 1000);
}

void MainWindow::refreshTick()
{
    if (!monitorWindow || monitorWindow->isHidden()) {
        m_monitor->stopRefresh();
        return;
    }
    // The device of this session, whatever has become the current device since.
    const std::uint32_t device = monitoredIP;
    const MonitorSession::Login login = m_monitor->mayLogIn(MonitorSession::Tick::Refresh, device);
    if (login == MonitorSession::Login::Held)
        return;
    // No password left (refused elsewhere, or the device reported itself
    // blocked): the refresh ends without a login.
    if (!m_monitor->hasPassword()) {
        m_monitor->stopRefresh();
        liveMonitoringStopped();
        return;
    }
    // No digest that could be the device's third wrong one in a row.
    const QString password = m_monitor->password();
    if (!m_digests->maySend(device)) {
        stopBeforeLock(true, device);
        return;
    }
    mainLink->setDestination(device);
    const exch::Outcome outcome = exch::monitorRefreshSample(*mainLink, password, m_monitor->refreshMisses(),
                                                             login == MonitorSession::Login::Wary);
    // A challenge that may be an earlier login's: the device answers, and
    // the refresh runs again once nothing late can come.
    if (outcome.status == exch::Status::NoReply && packet::isMessage(outcome.data, packet::LoginChallenge)) {
        m_monitor->holdAfterChallenge(device);
        return;
    }
    // A refusal is believed: no login answers a challenge while an earlier
    // login's answer may still come, so no refusal can be of a stale one.
    if (outcome.status == exch::Status::WrongPassword) {
        monitorPasswordRefused();
        return;
    }
    noteAnswer(*m_monitor, device, outcome);
    switch (outcome.status) {
    case exch::Status::Done:
        m_monitor->setRefreshMisses(0);
        storeRecord(outcome.data, device);
        monitorWindow->showmon(bytesOf(monitorBuffer), refreshSeconds, password);
        // A changed interval takes effect from here on, for the ticks and
        // for the rates of the records they bring.
        m_monitor->stopRefresh();
        if (monitorWindow && !monitorWindow->isHidden()) {
            refreshSeconds = spinBoxRefr->value();
            m_monitor->startRefresh(refreshSeconds * 1000);
        }
        return;
    case exch::Status::Blocked: {
        StopPacketTimers();
        devicePassword.clear();
        m_monitor->forgetPassword();
        if (openRecovery(outcome.data))
            m_monitor->stopRefresh();
        else
            stopAllTimers();
        deleteMonitorWindow();
        return;
    }
    case exch::Status::WrongPassword:
    case exch::Status::NoReply:
    case exch::Status::Refused:
    case exch::Status::NotDevice:
        break;
    }
    // No record this time. A silent device past the silent misses has made
    // the link give up already (all timers stopped, message shown); a device
    // that keeps answering with something else ends the same way.
    const int misses = m_monitor->refreshMisses() + 1;
    m_monitor->setRefreshMisses(misses);
    if (m_monitor->refreshTimer() == NoTimer || misses <= SilentRefreshMisses)
        return;
    stopAllTimers();
    if (outcome.status == exch::Status::Refused)
        showUnexpectedReply();
    else
        showNoReply();
}

void MainWindow::CloseMon()
{
    m_monitor->stopRefresh();
    deleteMonitorWindow();
}

void MainWindow::TimerUpdate()
{
    refreshSeconds = spinBoxRefr->value();
    m_monitor->startRefresh(refreshSeconds * 1000);
}

void MainWindow::backgroundTick()
{
    // Nothing protected goes to a broadcast address: logging waits until a
    // single device is the current one.
    if (!isDeviceAddress(currentIP))
        return;
    // Not even a prompt for a password that could not be sent.
    if (!m_digests->maySend(currentIP)) {
        stopBeforeLock(false, currentIP);
        return;
    }
    bool accepted = true;
    if (!m_monitor->hasPassword()) {
        m_monitor->stopBackground();
        Password password(this, QStringLiteral("pas"), true);
        BusyGuard busy(this);
        accepted = password.exec() == 1;
        if (accepted) {
            devicePassword = password.GetPassword();
            m_monitor->setPassword(devicePassword);
        }
    }
    m_monitor->startBackground(settings.backgroundIntervalMs());
    if (accepted)
        backgroundLogin();
}

void MainWindow::backgroundLogin()
{
    const std::uint32_t device = currentIP;
    if (!isDeviceAddress(device) || !m_monitor->hasPassword())
        return;
    // As the refresh: no login while an earlier one's answer may still come.
    if (m_monitor->mayLogIn(MonitorSession::Tick::Background, device) == MonitorSession::Login::Held)
        return;
    const QString password = m_monitor->password();
    if (!m_digests->maySend(device)) {
        stopBeforeLock(false, device);
        return;
    }
    mainLink->setDestination(device);
    const exch::Outcome outcome = exch::monitorBackgroundSample(*mainLink, password);
    if (outcome.status == exch::Status::WrongPassword) {
        monitorPasswordRefused();
        return;
    }
    noteAnswer(*m_monitor, device, outcome);
    switch (outcome.status) {
    case exch::Status::Done:
    case exch::Status::WrongPassword:
        break;
    case exch::Status::Blocked:
        if (monitorWindow) {
            m_monitor->stopRefresh();
            deleteMonitorWindow();
        }
        devicePassword.clear();
        m_monitor->forgetPassword();
        StopPacketTimers();
        openRecovery(outcome.data);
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
