/*
 * Drives the emulator as a child process for tests. launch adds --record with a file in a
 * temporary directory and reads stdout until "ready", collecting the names from "device" lines.
 * command writes one line to stdin and returns the first reply that is not an "event" line; event
 * lines are buffered for waitForEvent. record re-reads the JSON-lines file on each call, so
 * requests and waitForRecord see whatever the emulator has written so far. Every read goes through
 * readLine against a deadline on the monotonic clock.
 */
#include "emulator/client/emulatorprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>

EmulatorProcess::EmulatorProcess(const QString &program) : m_program(program)
{
    // Stderr goes straight to the test's own stderr, which leaves stdout for protocol lines only.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

EmulatorProcess::~EmulatorProcess()
{
    stop(3000);
}

qint64 EmulatorProcess::monotonicMs()
{
    using namespace std::chrono;
    // The steady clock keeps deadlines unaffected by changes to the wall clock.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool EmulatorProcess::start(const QStringList &devices, const QStringList &extraArguments, int timeoutMs)
{
    QStringList arguments;
    for (const QString &device : devices)
        arguments << QStringLiteral("--device") << device;
    return launch(arguments + extraArguments, timeoutMs);
}

bool EmulatorProcess::start(const QJsonObject &scenario, const QStringList &extraArguments, int timeoutMs)
{
    // Each call makes a fresh directory, and launch keeps it, so the scenario file and the record
    // sit side by side.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(QStringLiteral("scenario.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(scenario).toJson()) < 0) {
        m_error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    file.close();
    return launch(QStringList{QStringLiteral("--scenario"), path} + extraArguments, timeoutMs);
}

bool EmulatorProcess::startScenarioFile(const QString &path, const QStringList &extraArguments, int timeoutMs)
{
    return launch(QStringList{QStringLiteral("--scenario"), path} + extraArguments, timeoutMs);
}

bool EmulatorProcess::launch(const QStringList &arguments, int timeoutMs)
{
    // Stops any previous run first, so the device list, the buffered events and the error belong
    // to this run only.
    stop(3000);
    m_devices.clear();
    m_events.clear();
    m_error.clear();
    if (!m_dir)
        m_dir = std::make_unique<QTemporaryDir>();
    m_recordPath = m_dir->filePath(QStringLiteral("record.jsonl"));
    // One deadline covers the wait for "ready", which begins only after waitForStarted has had its
    // own full timeoutMs.
    const qint64 deadline = monotonicMs() + timeoutMs;

    m_process.start(m_program, arguments + QStringList{QStringLiteral("--record"), m_recordPath});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(m_program, m_process.errorString());
        return false;
    }
    QString line;
    while (readLine(&line, deadline)) {
        if (line == QLatin1String("ready"))
            return true;
        // Keeps only the second space-separated word of a line such as "device NAME ...".
        if (line.startsWith(QLatin1String("device ")))
            m_devices << line.section(QLatin1Char(' '), 1, 1);
    }
    if (m_process.state() == QProcess::NotRunning)
        m_error = QStringLiteral("the emulator exited with code %1 before it was ready").arg(m_process.exitCode());
    else
        m_error = QStringLiteral("the emulator did not get ready in %1 ms").arg(timeoutMs);
    stop(1000);
    return false;
}

bool EmulatorProcess::readLine(QString *line, qint64 deadline)
{
    for (;;) {
        if (m_process.canReadLine()) {
            *line = QString::fromUtf8(m_process.readLine()).trimmed();
            return true;
        }
        const qint64 left = deadline - monotonicMs();
        if (left <= 0 || m_process.state() == QProcess::NotRunning)
            return false;
        // Waits at most 100 ms at a time, so the deadline and a process exit are noticed promptly.
        m_process.waitForReadyRead(int(qMin<qint64>(left, 100)));
    }
}

QString EmulatorProcess::command(const QString &line, int timeoutMs)
{
    // An empty string means either that the process is not running or that no reply came before
    // the deadline.
    if (m_process.state() != QProcess::Running)
        return QString();
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(timeoutMs);
    const qint64 deadline = monotonicMs() + timeoutMs;
    QString reply;
    // The deadline starts after the write completes. Events that arrive before the reply are kept,
    // not lost.
    while (readLine(&reply, deadline)) {
        if (reply.startsWith(QLatin1String("event ")))
            m_events << reply;
        else
            return reply;
    }
    return QString();
}

QJsonObject EmulatorProcess::status(const QString &device, int timeoutMs)
{
    const QString reply = command(QStringLiteral("status ") + device, timeoutMs);
    // An empty or non-JSON reply yields an empty object.
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}

bool EmulatorProcess::waitForEvent(const QString &prefix, int timeoutMs)
{
    const qint64 deadline = monotonicMs() + timeoutMs;
    for (;;) {
        // Buffered events are checked first and are cleared only by launch, so an event that
        // arrived before this call still matches; the prefix must include "event ".
        for (const QString &e : std::as_const(m_events)) {
            if (e.startsWith(prefix))
                return true;
        }
        QString line;
        if (!readLine(&line, deadline))
            return false;
        if (line.startsWith(QLatin1String("event ")))
            m_events << line;
    }
}

ChaosMark chaosMark(const RecordedDatagram &datagram)
{
    ChaosMark mark;
    // For example, the note "chaos delay 1100 (no reply)" gives fault "delay", detail "1100" and
    // noReply true; a note with no "chaos " gives an empty mark.
    const qsizetype at = datagram.note.indexOf(QLatin1String("chaos "));
    if (at < 0)
        return mark;
    QString text = datagram.note.mid(at + 6);
    const qsizetype end = text.indexOf(QLatin1Char(';'));
    if (end >= 0)
        text.truncate(end);
    mark.noReply = text.endsWith(QLatin1String(" (no reply)"));
    if (mark.noReply)
        text.chop(11);
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    mark.fault = words.value(0);
    mark.detail = words.value(1);
    return mark;
}

QList<RecordedDatagram> EmulatorProcess::requests(std::uint8_t type, std::uint8_t sub, quint16 port) const
{
    QList<RecordedDatagram> out;
    for (const RecordedDatagram &d : record())
        if (d.hasHeader(type, sub) && (port == 0 || d.destinationPort == port))
            out.append(d);
    return out;
}

QList<RecordedDatagram> EmulatorProcess::record() const
{
    QList<RecordedDatagram> entries;
    QFile file(m_recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray all = file.readAll();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            break; // a line still being written is left for the next call
        const QJsonObject o = QJsonDocument::fromJson(all.mid(start, end - start)).object();
        start = end + 1;
        // Blank or malformed lines parse to an empty object and are skipped.
        if (o.isEmpty())
            continue;
        RecordedDatagram d;
        d.timeMs = qint64(o.value(QStringLiteral("t")).toDouble());
        d.source = QHostAddress(o.value(QStringLiteral("src")).toString());
        d.sourcePort = static_cast<quint16>(o.value(QStringLiteral("sport")).toInt());
        d.destination = QHostAddress(o.value(QStringLiteral("dst")).toString());
        d.destinationPort = static_cast<quint16>(o.value(QStringLiteral("dport")).toInt());
        d.bytes = QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
        d.device = o.value(QStringLiteral("device")).toString();
        d.reply = o.value(QStringLiteral("reply")).toString();
        d.note = o.value(QStringLiteral("note")).toString();
        entries.append(d);
    }
    return entries;
}

bool EmulatorProcess::clearRecord()
{
    // True only when the reply is exactly "ok"; a timeout gives an empty string and so false.
    return command(QStringLiteral("clear-record")) == QLatin1String("ok");
}

bool EmulatorProcess::waitForRecord(int count, int timeoutMs)
{
    const qint64 deadline = monotonicMs() + timeoutMs;
    for (;;) {
        // Each poll re-reads and re-parses the whole file, at intervals of about 5 ms.
        if (record().size() >= count)
            return true;
        if (monotonicMs() >= deadline)
            return false;
        QThread::msleep(5);
    }
}

bool EmulatorProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

int EmulatorProcess::stop(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    // First closes stdin and waits timeoutMs, then terminates and waits 2 s, and finally kills;
    // the kill path always returns -1.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
            return -1;
        }
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

bool broadcastRouteIsLoopback()
{
    QProcess ip;
    // Asks the Linux ip tool which interface the limited broadcast address routes through.
    ip.start(QStringLiteral("ip"), {QStringLiteral("route"), QStringLiteral("get"), QStringLiteral("255.255.255.255")});
    // A failed start, a nonzero exit or a 5-second timeout all count as "not loopback".
    if (!ip.waitForFinished(5000) || ip.exitCode() != 0)
        return false;
    return QString::fromLocal8Bit(ip.readAllStandardOutput()).contains(QLatin1String(" dev lo "));
}
