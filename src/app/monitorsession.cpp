#include "app/monitorsession.h"

#include <QTimerEvent>

#include "exchange/devicelink.h"

namespace
{
// How often a held login looks whether the hold has ended: short against
// every wait of a login, long enough to cost nothing.
constexpr int HoldPollMs = 20;
} // namespace

MonitorSession::MonitorSession(DeviceLink &link, Window window, QObject *parent)
    : QObject(parent), m_link(link), m_window(std::move(window))
{
    m_holdPoll.setInterval(HoldPollMs);
    connect(&m_holdPoll, &QTimer::timeout, this, &MonitorSession::pollHold);
}

void MonitorSession::stopTimer(int &id)
{
    if (id != NoTimer)
        killTimer(id);
    id = NoTimer;
}

void MonitorSession::startRefresh(int ms)
{
    stopTimer(m_refreshTimer);
    m_refreshTimer = startTimer(ms);
}

void MonitorSession::stopRefresh()
{
    stopTimer(m_refreshTimer);
    m_refreshHeld = false;
}

void MonitorSession::startBackground(int ms)
{
    stopTimer(m_backgroundTimer);
    m_backgroundTimer = startTimer(ms);
}

void MonitorSession::stopBackground()
{
    stopTimer(m_backgroundTimer);
    m_backgroundHeld = false;
}

void MonitorSession::stopAll()
{
    stopRefresh();
    stopBackground();
}

void MonitorSession::timeOut(int id)
{
    if (id == NoTimer)
        return;
    if (id == m_refreshTimer)
        stopRefresh();
    else if (id == m_backgroundTimer)
        stopBackground();
}

void MonitorSession::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // A tick that falls while an exchange waits in one of the window's
    // dialogs would start a second exchange inside the first: skip it.
    if (id == NoTimer || m_window.busy())
        return;
    if (id == m_refreshTimer)
        m_window.tick(Tick::Refresh);
    else if (id == m_backgroundTimer)
        m_window.tick(Tick::Background);
}

MonitorSession::Login MonitorSession::mayLogIn(Tick tick, std::uint32_t device)
{
    if (!m_link.lateAnswersDue())
        return Login::Now;
    if (tick == Tick::Refresh && m_devices.value(device).unansweredInARow >= 2)
        return Login::Wary;
    hold(tick);
    return Login::Held;
}

void MonitorSession::holdAfterChallenge(std::uint32_t device)
{
    answered(device);
    hold(Tick::Refresh);
}

void MonitorSession::hold(Tick tick)
{
    (tick == Tick::Refresh ? m_refreshHeld : m_backgroundHeld) = true;
    if (!m_holdPoll.isActive())
        m_holdPoll.start();
}

void MonitorSession::pollHold()
{
    if (m_link.lateAnswersDue() || m_window.busy())
        return;
    m_holdPoll.stop();
    // Each held login runs once, whatever number of ticks fell in the hold.
    if (m_refreshHeld) {
        m_refreshHeld = false;
        m_window.heldLogin(Tick::Refresh);
    }
    if (m_backgroundHeld) {
        m_backgroundHeld = false;
        m_window.heldLogin(Tick::Background);
    }
}

bool MonitorSession::refusedTwice(std::uint32_t device, const QString &password) const
{
    const auto it = m_devices.constFind(device);
    return it != m_devices.cend() && it->refusedInARow >= 2 && it->refusedPassword == password;
}

void MonitorSession::answered(std::uint32_t device)
{
    m_devices[device].unansweredInARow = 0;
}

void MonitorSession::unanswered(std::uint32_t device)
{
    DeviceState &state = m_devices[device];
    ++state.unansweredInARow;
}

void MonitorSession::accepted(std::uint32_t device)
{
    DeviceState &state = m_devices[device];
    state.unansweredInARow = 0;
    state.refusedInARow = 0;
    state.refusedPassword.clear();
}

void MonitorSession::noteRefusal(DeviceState &state, const QString &password)
{
    if (state.refusedInARow > 0 && state.refusedPassword == password) {
        ++state.refusedInARow;
        return;
    }
    state.refusedPassword = password;
    state.refusedInARow = 1;
}

void MonitorSession::refused(std::uint32_t device, const QString &password)
{
    DeviceState &state = m_devices[device];
    state.unansweredInARow = 0;
    noteRefusal(state, password);
}

bool MonitorSession::refusedElsewhere(std::uint32_t device, const QString &password)
{
    refused(device, password);
    if (!m_hasPassword || password != m_password)
        return false;
    forgetPassword();
    stopRefresh();
    return true;
}
