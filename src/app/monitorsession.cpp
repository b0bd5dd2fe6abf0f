#include "app/monitorsession.h"

#include <QTimerEvent>

#include "exchange/devicelink.h"
#include "link/devicepacket.h"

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
    if (id == NoTimer || (id != m_refreshTimer && id != m_backgroundTimer))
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
    m_window.tick(tick);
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
    if (m_link.lateAnswersLeftMs(packet::MonitorPort) > 0 || m_window.busy())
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

void MonitorSession::answered(std::uint32_t device)
{
    m_unansweredInARow.remove(device);
}

void MonitorSession::unanswered(std::uint32_t device)
{
    ++m_unansweredInARow[device];
}
