// Starts tarv-emulator for a test, talks to it on stdin/stdout and reads its
// wire record. Every test that talks to emulated devices runs inside the
// test network namespace (tarv_add_test ... NETNS) and checks
// broadcastRouteIsLoopback() first.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// One datagram the emulator received, as its wire record holds it.
struct RecordedDatagram
{
    qint64 timeMs = 0; // CLOCK_MONOTONIC, comparable with EmulatorProcess::monotonicMs()
    QHostAddress source;
    quint16 sourcePort = 0;
    QHostAddress destination; // 255.255.255.255 for a broadcast
    quint16 destinationPort = 0;
    QByteArray bytes;
    QString device; // handling device(s), ';'-separated; empty when none
    QString reply;  // header of each reply sent ("1,0,2"), "none" or "empty"
    QString note;   // "dropped", "restarting", "delayed 300", "short", ...

    // True when the datagram starts with the frame header type, 0, sub.
    bool hasHeader(std::uint8_t type, std::uint8_t sub) const
    {
        return bytes.size() >= 3 && std::uint8_t(bytes[0]) == type && bytes[1] == 0 && std::uint8_t(bytes[2]) == sub;
    }
};

// The fault a chaos rule gave one request, read from its note: `fault` is
// "drop", "lose", "twice", "delay", "truncate", "corrupt" or "other" (empty
// when none), `detail` the delay in ms, the length kept, "offset^0xmask" or
// the sender; `noReply` when the request had no reply to disturb.
struct ChaosMark
{
    QString fault;
    QString detail;
    bool noReply = false;
};
ChaosMark chaosMark(const RecordedDatagram &datagram);

class EmulatorProcess
{
public:
    explicit EmulatorProcess(const QString &program = QString::fromUtf8(TARV_EMULATOR_PATH));
    ~EmulatorProcess();
    EmulatorProcess(const EmulatorProcess &) = delete;
    EmulatorProcess &operator=(const EmulatorProcess &) = delete;

    static constexpr int StartTimeoutMs = 30000;

    // Each start waits for "ready" until the deadline; false when the
    // emulator failed (errorString() says why, its stderr goes to ours). The
    // default deadline is generous: a sanitized emulator starting beside a
    // hundred others (the long runs, all at once) may take many seconds.
    // `devices`: --device options, e.g. {"127.0.0.2", "127.0.0.3,name=Lab AP"}.
    bool start(const QStringList &devices, const QStringList &extraArguments = {}, int timeoutMs = StartTimeoutMs);
    bool start(const QJsonObject &scenario, const QStringList &extraArguments = {}, int timeoutMs = StartTimeoutMs);
    bool startScenarioFile(const QString &path, const QStringList &extraArguments = {}, int timeoutMs = StartTimeoutMs);

    // Sends one control line, returns its reply line (empty on timeout).
    QString command(const QString &line, int timeoutMs = 5000);
    // "status DEVICE" parsed; empty object on failure.
    QJsonObject status(const QString &device, int timeoutMs = 5000);

    QList<RecordedDatagram> record() const;
    // The recorded datagrams with header type, 0, sub (sent to `port` when
    // one is given), in order.
    QList<RecordedDatagram> requests(std::uint8_t type, std::uint8_t sub, quint16 port = 0) const;
    bool clearRecord();
    // Waits until the record holds at least `count` entries.
    bool waitForRecord(int count, int timeoutMs);
    // Reads pending output and waits until an "event ..." line starting
    // with `prefix` has arrived (already arrived ones count).
    bool waitForEvent(const QString &prefix, int timeoutMs);

    QStringList deviceAddresses() const { return m_devices; }
    QStringList events() const { return m_events; }
    QString recordPath() const { return m_recordPath; }
    QString errorString() const { return m_error; }
    bool isRunning() const;

    // Closes stdin and waits; then SIGTERM, then kill. Returns the exit
    // code, -1 when the process crashed or had to be killed.
    int stop(int timeoutMs = 5000);

    static qint64 monotonicMs();

private:
    bool launch(const QStringList &arguments, int timeoutMs);
    bool readLine(QString *line, qint64 deadline);

    QString m_program;
    QProcess m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_recordPath;
    QStringList m_devices;
    QStringList m_events;
    QString m_error;
};

// True when `ip route get 255.255.255.255` names lo, i.e. a broadcast cannot
// leave the machine. Every broadcasting test checks this first.
bool broadcastRouteIsLoopback();
