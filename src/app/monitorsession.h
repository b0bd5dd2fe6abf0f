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
// their timers, the password of their logins and what each device made of
// it, the refresh's misses, and the hold for late answers. Both log in to a
// device over the same link and port, so the rules about a device (how many
// refused digests it may see, when a late answer may still come) are kept
// here once. The main window maps each login's outcome to its dialogs.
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

    // -- What a device made of a login --
    // True when the device refused this password the last two times it
    // was asked: no digest of it goes to the device again (a third wrong
    // digest in a row locks it).
    bool refusedTwice(std::uint32_t device, const QString &password) const;
    // A login got an answer in time / none at all.
    void answered(std::uint32_t device);
    void unanswered(std::uint32_t device);
    // The device took the password.
    void accepted(std::uint32_t device);
    // The device refused the password. A refusal is always believed: no
    // login answers a challenge that may be an earlier login's.
    void refused(std::uint32_t device, const QString &password);
    // Another exchange (defaults, configuration read) had the password
    // refused. True when it is the session's: the session forgets it, and
    // the ticks that would use it stop until the user gives one again.
    bool refusedElsewhere(std::uint32_t device, const QString &password);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct DeviceState
    {
        int unansweredInARow = 0; // logins in a row that got none
        QString refusedPassword;  // the password of the last refusals in a row
        int refusedInARow = 0;
    };
    void hold(Tick tick);
    void noteRefusal(DeviceState &state, const QString &password);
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
    QHash<std::uint32_t, DeviceState> m_devices;
};
