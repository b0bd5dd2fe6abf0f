#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class DeviceLink;
class QTimerEvent;

// The state that live monitoring's refresh and background logging share:
// their timers, the password of their logins, the refresh's misses, and the
// hold for late answers. Both log in to a device over the same link and
// port, so when a late answer may still come is kept here once; what the
// device made of their digests is in the link's record (digestrecord.h),
// with every other login's. The main window maps each login's outcome to
// its dialogs.
class MonitorSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int NoTimer = -10;

    enum class Tick
    {
        Refresh,
        Background,
    };

    // What the session needs of the window it runs in.
    struct Window
    {
        // An exchange waits in one of the window's dialogs: no tick starts a
        // second exchange inside it.
        std::function<bool()> busy;
        // The window waits for late answers before a login the user started:
        // a tick falling meanwhile is held, not skipped (see latewait.h).
        std::function<bool()> waitingLate;
        // A tick of the refresh or background timer.
        std::function<void(Tick)> tick;
        // A tick's login that waited for late answers, due now (the part of
        // the tick before the login has run already).
        std::function<void(Tick)> heldLogin;
    };

    MonitorSession(DeviceLink &link, Window window, QObject *parent = nullptr);

    // -- Timers --
    int refreshTimer() const { return m_refreshTimer; }
    int backgroundTimer() const { return m_backgroundTimer; }
    void startRefresh(int ms);
    void stopRefresh();
    void startBackground(int ms);
    void stopBackground();
    void stopAll();
    // Stops the timer with that identifier if it is one of the session's.
    void timeOut(int id);

    // -- The password of the monitor logins --
    // An empty password is a password too (a device may have none); what
    // the session lacks after a refusal is any password at all.
    bool hasPassword() const { return m_hasPassword; }
    const QString &password() const { return m_password; }
    void setPassword(const QString &password)
    {
        m_password = password;
        m_hasPassword = true;
    }
    void forgetPassword()
    {
        m_password.clear();
        m_hasPassword = false;
    }

    int refreshMisses() const { return m_refreshMisses; }
    void setRefreshMisses(int misses) { m_refreshMisses = misses; }

    // -- Before a tick's login --
    enum class Login
    {
        Now,  // nothing late can come: log in
        Held, // an earlier login's answer may still come; the login waits
        Wary, // log in, but answer no challenge with a digest (see below)
    };
    // While an answer to an earlier login may still come, a login could take
    // it for its own, and a stale challenge makes a digest the device
    // refuses. The login then waits: it runs once when the hold ends
    // (however many ticks fell inside it), through Window::heldLogin. A
    // refresh of a device that left its last two logins unanswered does not
    // wait (the device is most likely silent, and its misses come at the
    // pace of the ticks), but it sends no digest while the hold lasts.
    Login mayLogIn(Tick tick, std::uint32_t device);
    // A wary refresh got a challenge: the device answers, late or not. The
    // refresh waits out the hold and runs once after it.
    void holdAfterChallenge(std::uint32_t device);

    // -- Whether a device answers --
    // A login got an answer in time / none at all.
    void answered(std::uint32_t device);
    void unanswered(std::uint32_t device);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void hold(Tick tick);
    void pollHold();
    void stopTimer(int &id);

    DeviceLink &m_link;
    Window m_window;
    QString m_password;
    bool m_hasPassword = false;
    int m_refreshMisses = 0;
    int m_refreshTimer = NoTimer;
    int m_backgroundTimer = NoTimer;
    bool m_refreshHeld = false;
    bool m_backgroundHeld = false;
    QTimer m_holdPoll;
    QHash<std::uint32_t, int> m_unansweredInARow; // logins in a row that got no answer
};
