#include "app/monitorsession.h"

#include <QTimerEvent>

#include "exchange/devicelink.h"
#include "exchange/digestrecord.h"
#include "exchange/monitorops.h"
#include "link/addresstext.h"
#include "link/devicepacket.h"

namespace
{
// How often a held login looks whether the hold has ended: short against
// every wait of a login, long enough to cost nothing.
constexpr int HoldPollMs = 20;
// Refreshes in a row that may fail without a word; the next failure ends
// live monitoring with a message.
constexpr int SilentRefreshMisses = 3;
} // namespace

MonitorSession::MonitorSession(DeviceLink &link, Window window, QObject *parent)
    : QObject(parent), m_link(link), m_window(std::move(window))
{
    m_holdPoll.setInterval(HoldPollMs);
    connect(&m_holdPoll, &QTimer::timeout, this, &MonitorSession::pollHold);
}

void MonitorSession::startRefresh(int ms)
{
    timerid::restart(*this, m_refreshTimer, ms);
}

void MonitorSession::stopRefresh()
{
    timerid::stop(*this, m_refreshTimer);
    m_refreshHeld = false;
}

void MonitorSession::startBackground(int ms)
{
    m_backgroundMs = ms;
    timerid::restart(*this, m_backgroundTimer, ms);
}

void MonitorSession::stopBackground()
{
    timerid::stop(*this, m_backgroundTimer);
    m_backgroundHeld = false;
}

void MonitorSession::stopAll()
{
    stopRefresh();
    stopBackground();
}

void MonitorSession::timeOut(int id)
{
    if (id == timerid::NoTimer)
        return;
    if (id == m_refreshTimer)
        stopRefresh();
    else if (id == m_backgroundTimer)
        stopBackground();
}

void MonitorSession::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == timerid::NoTimer || (id != m_refreshTimer && id != m_backgroundTimer))
        return;
    const Tick tick = id == m_refreshTimer ? Tick::Refresh : Tick::Background;
    // A tick that falls while an exchange waits in one of the window's
    // dialogs would start a second exchange inside the first: skip it. One
    // that falls while a login waits out late answers runs after that login.
    if (m_window.busy()) {
        if (m_window.waitingLate && m_window.waitingLate())
            hold(tick);
        return;
    }
    if (tick == Tick::Refresh)
        refreshLogin();
    else
        backgroundTick();
}

void MonitorSession::send(Tick tick, Result result, std::uint32_t device, const QByteArray &data)
{
    m_window.report({tick, result, device, data});
}

exch::Outcome MonitorSession::firstRecord(std::uint32_t device, const QString &password)
{
    setPassword(password);
    m_link.setDestination(device);
    const exch::Outcome outcome = exch::monitorFirstRecord(m_link, password);
    noteAnswer(device, outcome);
    if (outcome.status == exch::Status::Blocked || outcome.status == exch::Status::WrongPassword)
        forgetPassword();
    return outcome;
}

void MonitorSession::refreshLogin()
{
    // The device of this session, whatever has become the current device since.
    const std::optional<std::uint32_t> watched = m_window.watchedDevice();
    if (!watched) {
        stopRefresh();
        return;
    }
    const std::uint32_t device = *watched;
    const Login login = mayLogIn(Tick::Refresh, device);
    if (login == Login::Held)
        return;
    if (!m_hasPassword) {
        stopRefresh();
        send(Tick::Refresh, Result::NoPassword, device);
        return;
    }
    if (!mayRiskDigest(Tick::Refresh, device))
        return;
    m_link.setDestination(device);
    const exch::Outcome outcome = exch::monitorRefreshSample(m_link, m_password, m_refreshMisses, login == Login::Wary);
    // A challenge that may be an earlier login's: the device answers, and
    // the refresh runs again once nothing late can come.
    if (outcome.status == exch::Status::NoReply && packet::isMessage(outcome.data, packet::LoginChallenge)) {
        m_unansweredInARow.remove(device);
        hold(Tick::Refresh);
        return;
    }
    noteAnswer(device, outcome);
    switch (outcome.status) {
    case exch::Status::Done:
        m_refreshMisses = 0;
        send(Tick::Refresh, Result::Record, device, outcome.data);
        return;
    case exch::Status::WrongPassword:
        // Believed: no login answers a challenge while an earlier login's
        // answer may still come, so no refusal can be of a stale one.
        forgetPassword();
        stopRefresh();
        send(Tick::Refresh, Result::Refused, device);
        return;
    case exch::Status::Blocked:
        forgetPassword();
        send(Tick::Refresh, Result::Blocked, device, outcome.data);
        return;
    case exch::Status::NoReply:
    case exch::Status::Refused:
    case exch::Status::NotDevice:
        break;
    }
    // No record this time. A silent device past the silent misses has made
    // the link give up already (the window stopped every timer and said
    // so); a device that keeps answering with something else ends here.
    ++m_refreshMisses;
    if (m_refreshTimer == timerid::NoTimer || m_refreshMisses <= SilentRefreshMisses)
        return;
    stopRefresh();
    send(Tick::Refresh, outcome.status == exch::Status::Refused ? Result::UnexpectedReply : Result::NoReply, device);
}

void MonitorSession::backgroundTick()
{
    // Nothing protected goes to a broadcast address: logging waits until a
    // single device is the current one.
    const std::uint32_t device = m_window.currentDevice();
    if (!isDeviceAddress(device))
        return;
    // Not even a prompt for a password that could not be sent.
    if (!mayRiskDigest(Tick::Background, device))
        return;
    bool ready = true;
    if (!m_hasPassword) {
        // No tick while the user types.
        stopBackground();
        const std::optional<QString> password = m_window.askPassword();
        ready = password.has_value();
        if (ready)
            setPassword(*password);
    }
    startBackground(m_backgroundMs);
    if (ready)
        backgroundLogin();
}

void MonitorSession::backgroundLogin()
{
    const std::uint32_t device = m_window.currentDevice();
    if (!isDeviceAddress(device) || !m_hasPassword)
        return;
    if (mayLogIn(Tick::Background, device) == Login::Held)
        return;
    if (!mayRiskDigest(Tick::Background, device))
        return;
    m_link.setDestination(device);
    const exch::Outcome outcome = exch::monitorBackgroundSample(m_link, m_password);
    noteAnswer(device, outcome);
    switch (outcome.status) {
    case exch::Status::Done:
        send(Tick::Background, Result::Record, device, outcome.data);
        return;
    case exch::Status::WrongPassword:
        // The live view logs in with the same password: it ends too.
        forgetPassword();
        stopRefresh();
        send(Tick::Background, Result::Refused, device);
        return;
    case exch::Status::Blocked:
        forgetPassword();
        stopRefresh();
        send(Tick::Background, Result::Blocked, device, outcome.data);
        return;
    case exch::Status::NoReply:
        // Silence has been reported by the link; a record cut short has not.
        if (!outcome.data.isEmpty())
            send(Tick::Background, Result::NoReply, device);
        return;
    case exch::Status::Refused:
        send(Tick::Background, Result::UnexpectedReply, device);
        return;
    case exch::Status::NotDevice:
        return;
    }
}

MonitorSession::Login MonitorSession::mayLogIn(Tick tick, std::uint32_t device)
{
    if (m_link.lateAnswersLeftMs(packet::MonitorPort) <= 0)
        return Login::Now;
    if (tick == Tick::Refresh && m_unansweredInARow.value(device) >= 2)
        return Login::Wary;
    hold(tick);
    return Login::Held;
}

bool MonitorSession::mayRiskDigest(Tick tick, std::uint32_t device)
{
    const exch::DigestRecord &digests = m_link.digests();
    if (digests.maySend(device))
        return true;
    const bool refused = digests.lastRefused(device);
    if (refused)
        forgetPassword();
    if (tick == Tick::Refresh)
        stopRefresh();
    else
        // Until the preferences start it again.
        stopBackground();
    send(tick, refused ? Result::StoppedRefused : Result::StoppedUnanswered, device);
    return false;
}

void MonitorSession::noteAnswer(std::uint32_t device, const exch::Outcome &outcome)
{
    switch (outcome.status) {
    case exch::Status::NoReply:
        // A record cut short is an answer; silence is not.
        if (outcome.data.isEmpty())
            ++m_unansweredInARow[device];
        else
            m_unansweredInARow.remove(device);
        break;
    case exch::Status::NotDevice:
        break;
    case exch::Status::Done:
    case exch::Status::Blocked:
    case exch::Status::Refused:
    case exch::Status::WrongPassword:
        m_unansweredInARow.remove(device);
        break;
    }
}

void MonitorSession::hold(Tick tick)
{
    (tick == Tick::Refresh ? m_refreshHeld : m_backgroundHeld) = true;
    if (!m_holdPoll.isActive())
        m_holdPoll.start();
}

void MonitorSession::pollHold()
{
    if (m_link.lateAnswersLeftMs(packet::MonitorPort) > 0 || m_window.busy())
        return;
    m_holdPoll.stop();
    // Each held login runs once, whatever number of ticks fell in the hold;
    // the part of a background tick before its login has run already.
    if (m_refreshHeld) {
        m_refreshHeld = false;
        refreshLogin();
    }
    if (m_backgroundHeld) {
        m_backgroundHeld = false;
        backgroundLogin();
    }
}
