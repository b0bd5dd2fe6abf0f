/*
 * Builds the data-driven chaos tables and runs each row against the emulator. addColumns and
 * addRows fill a QTest table, and fetchRow reads a row back inside the test function. Bench starts
 * the emulator and arms one chaos rule. begin and end bracket each run of an exchange, and the run
 * keeps the requests the device received meanwhile. Bench keeps a cursor into the emulator's wire
 * record, so begin must come right before each run and end right after it, or a run sees another's
 * requests. The closing helpers read a Run's requests to decide whether a reported verdict came
 * from the device or from a corruption.
 */
#include "chaostable.h"

#include <QByteArrayList>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <chrono>

#include "link/devicepacket.h"

namespace chaos
{
namespace
{
// The first three bytes as decimal numbers joined by commas, e.g. bytes 01 00 03 give "1,0,3"; a
// shorter datagram gives fewer parts and so matches no three-part header.
QString headerOf(const QByteArray &bytes)
{
    QStringList parts;
    for (int i = 0; i < 3 && i < bytes.size(); ++i)
        parts << QString::number(quint8(bytes.at(i)));
    return parts.join(QLatin1Char(','));
}

// A mixed row is named by exchange and seed; any other row by exchange, the aimed step's header
// ("all" for step -1), its fault and seed, e.g. "read 1,0,3 drop #1".
QString rowName(const Row &row, const QList<Step> &steps)
{
    if (row.fault().isEmpty())
        return QStringLiteral("%1 mixed #%2").arg(row.exchange).arg(row.seed);
    const QString where = row.single() ? QString::fromLatin1(steps.at(row.step).header) : QStringLiteral("all");
    return QStringLiteral("%1 %2 %3 #%4").arg(row.exchange, where, row.faults).arg(row.seed);
}

// Every table of one executable asks for the same random seeds.
QList<std::uint32_t> randomSeeds(int count)
{
    // Drawn once and only extended: a later call with the same or a smaller count returns the same
    // prefix, so every table and every row of the process gets identical seeds.
    static QList<std::uint32_t> drawn;
    while (drawn.size() < count)
        drawn << QRandomGenerator::system()->generate();
    return drawn.mid(0, count);
}

} // namespace

void addRow(const Row &row, const QList<Step> &steps)
{
    // A table too long for one executable is dealt out over several
    // (CHAOS_SHARDS of them, built from one source), which ctest runs side by side.
    static int index = 0;
    // index counts every row that any table of the executable offers, so with CHAOS_SHARDS 3,
    // shard 1 keeps rows 1, 4, 7 and so on. Each shard build must therefore add the same rows in
    // the same order. With the default single shard every row is kept.
    if (index++ % CHAOS_SHARDS != CHAOS_SHARD)
        return;
    // The values follow the order and types of addColumns; the seed goes in as uint to match its
    // column.
    QTest::newRow(qPrintable(rowName(row, steps)))
        << row.exchange << row.step << row.faults << row.rate << uint(row.seed);
}

QString deviceText()
{
    return QStringLiteral("127.0.0.2");
}

QString password()
{
    return QStringLiteral("admin");
}

QStringList allFaults()
{
    return {QStringLiteral("drop"),     QStringLiteral("lose"),    QStringLiteral("twice"), QStringLiteral("delay"),
            QStringLiteral("truncate"), QStringLiteral("corrupt"), QStringLiteral("other")};
}

QList<std::uint32_t> environmentSeeds()
{
    bool ok = false;
    // TARV_CHAOS_SEED wins over TARV_CHAOS_SEEDS; if it holds only unparsable entries, the result
    // is empty and the rows fall back to their fixed seeds.
    const QString given = qEnvironmentVariable("TARV_CHAOS_SEED");
    if (!given.isEmpty()) {
        QList<std::uint32_t> out;
        for (const QString &text : given.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Base 0 accepts decimal, hex with 0x and octal with a leading 0, e.g. "0x10" is 16.
            const uint seed = text.trimmed().toUInt(&ok, 0);
            if (ok)
                out << seed;
            else
                qWarning("TARV_CHAOS_SEED: %s is no seed", qPrintable(text));
        }
        return out;
    }
    const int many = qEnvironmentVariableIntValue("TARV_CHAOS_SEEDS", &ok);
    // A non-number, zero or a negative count means the environment asks for no seeds.
    if (!ok || many <= 0)
        return {};
    const QList<std::uint32_t> drawn = randomSeeds(many);
    static bool told = false;
    // Printed once per process, although every table and every row calls here.
    if (!told) {
        QStringList texts;
        for (std::uint32_t s : drawn)
            texts << QString::number(s);
        qInfo("chaos seeds: %s", qPrintable(texts.join(QLatin1Char(' '))));
        told = true;
    }
    return drawn;
}

bool seedsFromEnvironment()
{
    return !environmentSeeds().isEmpty();
}

QList<std::uint32_t> seeds(std::uint32_t fixed)
{
    const QList<std::uint32_t> asked = environmentSeeds();
    return asked.isEmpty() ? QList<std::uint32_t>{fixed} : asked;
}

QList<std::uint32_t> fixedSeeds(const QString &fault)
{
    // Seed 2 cuts a reply far into its data, seed 4 inside its first 19
    // bytes (a challenge or a key code); seed 1 corrupts byte 0, seed 2 byte
    // 2. The other faults do not depend on the seed.
    if (fault == QLatin1String("truncate"))
        return {2, 4};
    if (fault == QLatin1String("corrupt"))
        return {1, 2};
    // Faults whose effect does not depend on the seed run once, with FixedSeed.
    return {FixedSeed};
}

QList<std::uint32_t> rowSeeds(const QString &fault)
{
    const QList<std::uint32_t> asked = environmentSeeds();
    return asked.isEmpty() ? fixedSeeds(fault) : asked;
}

void addColumns()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("rate");
    QTest::addColumn<uint>("seed");
}

void addRows(const QString &exchange, const QList<Step> &steps)
{
    const QString mixed = allFaults().join(QLatin1Char(','));
    // Every step and fault gets one rate-100 row per seed. With two steps and the fixed seeds (two
    // for truncate and corrupt, one for each other fault) that is 2 × 9 = 18 rows, plus one mixed
    // row at rate 40.
    for (int s = 0; s < steps.size(); ++s)
        for (const QString &fault : allFaults())
            for (std::uint32_t seed : rowSeeds(fault))
                addRow({exchange, s, fault, 100, seed}, steps);
    for (std::uint32_t seed : seeds(FixedSeed))
        addRow({exchange, -1, mixed, 40, seed}, steps);
}

void addPinned(const QString &exchange, const QList<Step> &steps, int step, const QString &faults, std::uint32_t seed,
               int rate)
{
    addRow({exchange, step, faults, rate, seed}, steps);
}

// Only valid inside the test function whose _data slot called addColumns; the QFETCH names must
// match those columns.
Row fetchRow()
{
    Row row;
    QFETCH(QString, exchange);
    QFETCH(int, step);
    QFETCH(QString, faults);
    QFETCH(int, rate);
    QFETCH(uint, seed);
    row.exchange = exchange;
    row.step = step;
    row.faults = faults;
    row.rate = rate;
    row.seed = seed;
    return row;
}

bool Request::answered() const
{
    // A dropped, lost or other-address reply never reached the tool from the device, whatever
    // header was recorded.
    if (mark.fault == QLatin1String("drop") || mark.fault == QLatin1String("lose") ||
        mark.fault == QLatin1String("other"))
        return false;
    // Only a three-part header such as "1,0,2" has exactly two commas, so "none" fails.
    return reply.count(QLatin1Char(',')) == 2;
}

bool Request::carried(const QString &h, int length) const
{
    if (!answeredWith(h))
        return false;
    // For a truncate fault the mark's detail is the number of bytes kept: with length 19, a cut at
    // 18 fails and a cut at 19 passes.
    return mark.fault != QLatin1String("truncate") || mark.detail.toInt() >= length;
}

Bench::Bench() = default;

Bench::~Bench() = default;

bool Bench::start(const QStringList &knobs, const QStringList &arguments)
{
    m_emu = std::make_unique<EmulatorProcess>();
    QString device = deviceText();
    for (const QString &knob : knobs)
        device += QLatin1Char(',') + knob;
    if (!m_emu->start({device}, arguments)) {
        qWarning("%s", qPrintable(m_emu->errorString()));
        return false;
    }
    return true;
}

bool Bench::arm(const Row &row, const QList<Step> &steps, std::uint16_t port)
{
    // A single-step row aims at that step's own port and header; a mixed row aims at every header
    // ("*") on the given port. The rule faults once (count=1) only for a single step at rate 100.
    const QString header = row.single() ? QString::fromLatin1(steps.at(row.step).header) : QStringLiteral("*");
    const std::uint16_t where = row.single() ? steps.at(row.step).port : port;
    const QString reply =
        m_emu->command(QStringLiteral("chaos %1 %2 %3 seed=%4 faults=%5 rate=%6 count=%7")
                           .arg(deviceText())
                           .arg(where)
                           .arg(header)
                           .arg(row.seed)
                           .arg(row.faults)
                           .arg(row.rate)
                           .arg(row.single() && row.rate == 100 ? QStringLiteral("1") : QStringLiteral("all")));
    if (!reply.startsWith(QLatin1String("ok chaos "))) {
        qWarning("chaos rule: %s", qPrintable(reply));
        return false;
    }
    // The text after "ok chaos " (9 characters) identifies the rule; faulted() sends it back in
    // chaosstats.
    m_rule = reply.mid(9).trimmed();
    return true;
}

int Bench::faulted()
{
    // "ok matched=N faulted=N ..."
    const QString reply = m_emu->command(QStringLiteral("chaosstats ") + m_rule);
    const int at = int(reply.indexOf(QLatin1String("faulted=")));
    // 8 is the length of "faulted="; the count runs up to the next space. A reply without it gives
    // -1.
    return at < 0 ? -1 : reply.mid(at + 8).section(QLatin1Char(' '), 0, 0).toInt();
}

QString Bench::command(const QString &line)
{
    return m_emu->command(line);
}

bool Bench::ok(const QString &line)
{
    const QString reply = m_emu->command(line);
    if (reply.startsWith(QLatin1String("ok")))
        return true;
    qWarning("%s: %s", qPrintable(line), qPrintable(reply));
    return false;
}

QJsonObject Bench::status()
{
    return m_emu->status(deviceText());
}

QByteArray Bench::image()
{
    const QString reply = m_emu->command(QStringLiteral("imageget ") + deviceText());
    // The image comes back as hex after "ok "; any other reply gives an empty array.
    return reply.startsWith(QLatin1String("ok ")) ? QByteArray::fromHex(reply.mid(3).toLatin1()) : QByteArray();
}

QList<Request> Bench::newRequests()
{
    m_emu->command(QStringLiteral("ping"));
    const QList<RecordedDatagram> record = m_emu->record();
    QList<Request> out;
    // m_seen marks the records that earlier calls returned, so each record is returned exactly
    // once.
    for (int i = m_seen; i < record.size(); ++i) {
        const RecordedDatagram &d = record.at(i);
        Request r;
        r.timeMs = d.timeMs;
        r.port = d.destinationPort;
        r.bytes = d.bytes;
        r.header = headerOf(d.bytes);
        r.reply = d.reply;
        r.mark = chaosMark(d);
        out << r;
    }
    m_seen = int(record.size());
    return out;
}

QString trace(const QList<Request> &requests)
{
    QStringList steps;
    for (const Request &r : requests) {
        QString text = QStringLiteral("%1:%2>%3").arg(r.port).arg(r.header, r.reply);
        if (!r.mark.fault.isEmpty())
            text += QStringLiteral(" [%1 %2]").arg(r.mark.fault, r.mark.detail).trimmed();
        steps << text;
    }
    return steps.join(QStringLiteral(" | "));
}

QList<Request> Run::of(const Step &step) const
{
    QList<Request> out;
    // Port and header must both match; the requests keep record order, so the first element is the
    // earliest send of that step.
    for (const Request &r : requests)
        if (r.port == step.port && r.header == QLatin1String(step.header))
            out << r;
    return out;
}

Run begin(Bench &bench, int index)
{
    // Whatever came before belongs to no run.
    bench.newRequests();
    Run run;
    run.index = index;
    // from and took use the same clock as the wire record's timeMs, so end can compare them.
    run.from = now();
    return run;
}

void end(Bench &bench, Run *run)
{
    run->took = now() - run->from;
    run->requests = bench.newRequests();
    run->trace = trace(run->requests);
    if (qEnvironmentVariableIsSet("TARV_CHAOS_TRACE"))
        qInfo("run %d, %lld ms: %s", run->index, run->took, qPrintable(run->trace));
    // A window's next exchange comes a second or more later: let every
    // delayed or repeated reply of this run arrive first, so that the next
    // run meets it.
    qint64 due = 0;
    for (const Request &r : std::as_const(run->requests)) {
        if (r.mark.fault == QLatin1String("delay"))
            due = qMax(due, r.timeMs + r.mark.detail.toLongLong() + 50);
        else if (r.mark.fault == QLatin1String("twice"))
            due = qMax(due, r.timeMs + 50);
    }
    // Sleeps only as long as the latest due time is still ahead; a run without delay or twice
    // faults does not wait.
    if (due > now())
        QThread::msleep(static_cast<unsigned long>(due - now()));
}

QString explain(const Run &run, const exch::Outcome &outcome, const QString &what)
{
    return QStringLiteral("run %1, %2 after %3 ms: %4; wire: %5")
        .arg(run.index)
        .arg(statusText(outcome.status))
        .arg(run.took)
        .arg(what, run.trace);
}

qint64 budget(qint64 documentedMs)
{
    // Integer arithmetic: 1400 ms documented gives 1400 + 140 + 250 = 1790 ms.
    return documentedMs + documentedMs / 10 + 250;
}

QString statusText(exch::Status status)
{
    switch (status) {
    case exch::Status::Done:
        return QStringLiteral("Done");
    case exch::Status::WrongPassword:
        return QStringLiteral("WrongPassword");
    case exch::Status::Blocked:
        return QStringLiteral("Blocked");
    case exch::Status::Refused:
        return QStringLiteral("Refused");
    case exch::Status::NoReply:
        return QStringLiteral("NoReply");
    case exch::Status::NotDevice:
        return QStringLiteral("NotDevice");
    }
    // Reached only for a value outside the listed statuses.
    return QStringLiteral("?");
}

bool corruptedInto(const QList<Request> &requests, const QString &header)
{
    for (const Request &r : requests)
        if (r.mark.fault == QLatin1String("corrupt") && r.reply == header)
            return true;
    return false;
}

qint64 now()
{
    return EmulatorProcess::monotonicMs();
}

bool justified(const Run &run, const QString &header)
{
    // Any request of the run answered from the device's own address with that header is enough; a
    // corruption into it is the fallback.
    for (const Request &r : run.requests)
        if (r.answeredWith(header))
            return true;
    return corruptedInto(run.requests, header);
}

bool loginVerdictSaid(const Run &run, exch::Status verdict)
{
    // Any status other than Blocked is checked as a WrongPassword.
    return justified(run, verdict == exch::Status::Blocked ? QStringLiteral("1,0,5") : QStringLiteral("1,0,4"));
}

bool copiedChallenge(const Run &run, const QByteArray &verdict)
{
    // All three must hold: a LoginChallenge, long enough to hold the whole challenge, and no
    // corrupted reply of the run turned into a challenge header. A short challenge, or one a
    // corruption could have made, is not counted as a copy.
    return packet::isMessage(verdict, packet::LoginChallenge) &&
           verdict.size() >= packet::ChallengeOffset + packet::ChallengeSize &&
           !corruptedInto(run.requests, QStringLiteral("1,0,2"));
}
} // namespace chaos
