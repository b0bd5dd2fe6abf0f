// Live monitoring ("&Monitor" and its refresh) and background logging: the
// first login, the monitor window and the log file, and what the window
// shows of each tick the session (monitorsession.h) runs.
#include <QSpinBox>

#include <cstring>

#include "app/busyguard.h"
#include "app/latewait.h"
#include "app/mainwindow.h"
#include "app/monitorsession.h"
#include "dialogs/messageerr.h"
#include "dialogs/outcometexts.h"
#include "dialogs/password.h"
#include "link/devicepacket.h"
#include "link/settingsrecord.h"
#include "monitor/core/monitorlog.h"
#include "monitor/core/monitorrecord.h"
#include "monitor/monitor.h"
#include "monitor/monitorlogs.h"

namespace
{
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

void MainWindow::createMonitorSession()
{
    MonitorSession::Window window;
    window.busy = [this]() {
        return exchangeBusy();
    };
    window.waitingLate = [this]() {
        return m_lateWait > 0;
    };
    window.watchedDevice = [this]() -> std::optional<std::uint32_t> {
        if (!monitorWindow || monitorWindow->isHidden())
            return std::nullopt;
        return monitoredIP;
    };
    window.currentDevice = [this]() {
        return currentIP;
    };
    window.askPassword = [this]() -> std::optional<QString> {
        Password password(this, QStringLiteral("pas"), true);
        const BusyGuard busy(this);
        if (password.exec() != 1)
            return std::nullopt;
        devicePassword = password.GetPassword();
        return devicePassword;
    };
    window.report = [this](const MonitorSession::Report &report) {
        monitorReport(report);
    };
    m_monitor = new MonitorSession(*mainLink, window, this);
}

void MainWindow::showUnexpectedReply()
{
    showError(tr("Tarv device sent an unexpected reply.\nPlease check connection and power source."), 150, 10, 10);
}

void MainWindow::ShowMonitor()
{
    m_monitor->resetRefreshMisses();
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
    StopPacketTimers();
    // Closing either window meanwhile ends the command: the user no longer wants to watch.
    if (!waitOutLateAnswers(this, *mainLink, packet::MonitorPort, monitorWindow))
        return;
    const exch::DigestRecord::Allowance once(*m_digests, currentIP);
    const exch::Outcome outcome = m_monitor->firstRecord(currentIP, devicePassword);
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

void MainWindow::monitorReport(const MonitorSession::Report &report)
{
    using Result = MonitorSession::Result;
    const bool refresh = report.tick == MonitorSession::Tick::Refresh;
    switch (report.result) {
    case Result::Record:
        storeRecord(report.data, report.device);
        if (refresh)
            showRefreshRecord();
        else
            logBackgroundRecord();
        return;
    case Result::Refused:
        monitorPasswordRefused();
        return;
    case Result::StoppedRefused:
        if (refresh)
            monitorPasswordRefused();
        else
            OutcomeTexts::showWrongPassword(mainError);
        return;
    case Result::StoppedUnanswered:
        OutcomeTexts::show(mainError, OutcomeTexts::passwordsUnanswered(), OutcomeTexts::failureColour());
        if (refresh)
            liveMonitoringStopped();
        return;
    case Result::NoPassword:
        liveMonitoringStopped();
        return;
    case Result::Blocked:
        devicePassword.clear();
        if (refresh) {
            if (openRecovery(report.data))
                m_monitor->stopRefresh();
            else
                stopAllTimers();
            deleteMonitorWindow();
        } else {
            if (monitorWindow)
                deleteMonitorWindow();
            openRecovery(report.data);
        }
        return;
    case Result::NoReply:
    case Result::UnexpectedReply:
        // A refresh that gives up ends everything that runs, as a silent
        // device does; a background record cut short is only said.
        if (refresh)
            stopAllTimers();
        if (report.result == Result::NoReply)
            showNoReply();
        else
            showUnexpectedReply();
        return;
    }
}

void MainWindow::showRefreshRecord()
{
    if (!monitorWindow)
        return;
    monitorWindow->showmon(bytesOf(monitorBuffer), refreshSeconds, m_monitor->password());
    // A changed interval takes effect from here on, for the ticks and for
    // the rates of the records they bring.
    if (monitorWindow && !monitorWindow->isHidden()) {
        refreshSeconds = spinBoxRefr->value();
        m_monitor->startRefresh(refreshSeconds * 1000);
    } else {
        m_monitor->stopRefresh();
    }
}

void MainWindow::logBackgroundRecord()
{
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
