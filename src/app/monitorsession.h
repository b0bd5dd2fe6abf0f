#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/timerid.h"
#include "exchange/outcome.h"

class DeviceLink;
class QTimerEvent;

// Live monitoring's refresh and background logging: their timers, the
// password of their logins, the refresh's misses, and the logins
// themselves over the window's link and port. Each tick ends in one
// outcome that the window shows (a record, or why the session stopped);
// what the device made of the digests is in the link's record
// (digestrecord.h), shared with every other login, and no tick sends a
// digest that could be the device's third wrong one in a row.
class MonitorSession : public QObject
{
    Q_OBJECT
public:
    enum class Tick
    {
        Refresh,
        Background,
    };

    // What became of a tick. The session has already done what concerns
    // itself (timers, password); the window shows the rest.
    enum class Result
    {
        // data: the record (the answer's bytes 3..1202).
        Record,
        // The device refused the session's password just now: the password
        // is forgotten and the refresh has stopped.
        Refused,
        // No digest went: the device's last verdict was a refusal and the
        // next could be its third. The password is forgotten; the tick's
        // timer has stopped.
        StoppedRefused,
        // No digest went: the answers to the last two were lost, and a third
        // could lock the device. The tick's timer has stopped.
        StoppedUnanswered,
        // The refresh ended without a login: no password is left (refused by
        // another exchange, or the device reported itself blocked).
        NoPassword,
        // data: the device's key code. The password is forgotten.
        Blocked,
        // The refresh past its silent misses, or a background record cut short.
        NoReply,
        // The refresh past its misses with the device answering something else,
        // or a background login answered with neither record nor verdict.
        UnexpectedReply,
    };
    struct Report
    {
        Tick tick;
        Result result;
        std::uint32_t device;
        QByteArray data;
    };

    // What the session needs of the window it runs in.
    struct Window
    {
        // An exchange waits in one of the window's dialogs: no tick starts a
        // second exchange inside it (the tick is skipped).
        std::function<bool()> busy;
        // The window waits for late answers before a login the user started:
        // a tick falling meanwhile is held and runs after it (see latewait.h).
        std::function<bool()> waitingLate;
        // The device the refresh watches; nullopt when nothing shows its
        // records any more (the refresh stops without a word).
        std::function<std::optional<std::uint32_t>()> watchedDevice;
        // The device background logging records: the current device, which
        // may be none or a broadcast address (logging then waits).
        std::function<std::uint32_t()> currentDevice;
        // Background logging has no password: the window asks the user for
        // one; nullopt when the user cancels.
        std::function<std::optional<QString>()> askPassword;
        // A tick's outcome; the only ticks not reported are those that wait
        // (held, no device) and the refresh's misses it keeps quiet about.
        std::function<void(const Report &)> report;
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
    void resetRefreshMisses() { m_refreshMisses = 0; }

    // "&Monitor": the first login, with the password the session keeps for
    // its refresh. The caller has waited out late answers on the port and
    // had the user's yes for a digest that could lock the device.
    exch::Outcome firstRecord(std::uint32_t device, const QString &password);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    enum class Login
    {
        Now,  // nothing late can come: log in
        Held, // an earlier login's answer may still come; the login waits
        Wary, // log in, but answer no challenge with a digest (see mayLogIn)
    };
    void refreshLogin();
    void backgroundTick();
    void backgroundLogin();
    // While an answer to an earlier login may still come, a login could take
    // it for its own, and a stale challenge makes a digest the device
    // refuses. The login then waits: it runs once when the hold ends
    // (however many ticks fell inside it). A refresh of a device that left
    // its last two logins unanswered does not wait (the device is most
    // likely silent, and its misses come at the pace of the ticks), but it
    // sends no digest while the hold lasts.
    Login mayLogIn(Tick tick, std::uint32_t device);
    // False, after stopping the tick and reporting why, when the next digest
    // could be the device's third wrong one in a row.
    bool mayRiskDigest(Tick tick, std::uint32_t device);
    // Whether the device answered a login at all (what it made of the digest
    // goes into the link's record).
    void noteAnswer(std::uint32_t device, const exch::Outcome &outcome);
    void send(Tick tick, Result result, std::uint32_t device, const QByteArray &data = {});
    void hold(Tick tick);
    void pollHold();

    DeviceLink &m_link;
    Window m_window;
    QString m_password;
    bool m_hasPassword = false;
    int m_refreshMisses = 0;
    int m_refreshTimer = timerid::NoTimer;
    int m_backgroundTimer = timerid::NoTimer;
    int m_backgroundMs = 0;
    bool m_refreshHeld = false;
    bool m_backgroundHeld = false;
    QTimer m_holdPoll;
    QHash<std::uint32_t, int> m_unansweredInARow; // logins in a row that got no answer
};
