// The chaos table: every exchange of the tool against an emulated device
// whose chaos mode drops, loses, duplicates, delays, truncates, corrupts or
// answers from another address. What every table of tests/chaos shares: the
// rows, the seeds, the device and its rule, and a reading of its wire record.
//
// Seeds: in CI every row runs with its fixed seed. TARV_CHAOS_SEED=n (or
// n,m,...) runs every row with each seed given; TARV_CHAOS_SEEDS=N runs the
// table once per each of N random seeds (printed at the start, so a failure
// can be run again with TARV_CHAOS_SEED).
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "emulator/client/emulatorprocess.h"
#include "exchange/outcome.h"

#ifndef CHAOS_SHARDS
#define CHAOS_SHARDS 1
#define CHAOS_SHARD 0
#endif

namespace chaos
{
constexpr std::uint32_t Device = 0x7F000002; // 127.0.0.2
QString deviceText();
// The device's password, which every exchange of the table uses: no answer
// of a faultless device is ever WrongPassword.
QString password();

// The seed of every row that names none.
constexpr std::uint32_t FixedSeed = 1;

// One request of an exchange that a rule can aim at.
struct Step
{
    std::uint16_t port;
    const char *header; // "1,0,3"
};

// A row: the exchange, the request its rule aims at (-1: every request of
// the exchange's port), the faults drawn from, the percentage of matched
// requests faulted, and the seed. A rule aimed at one step with rate 100
// faults only the first request it matches (count=1); the later runs of the
// row meet what that one fault left behind. Any other rule draws for every
// request it matches.
struct Row
{
    QString exchange;
    int step = -1;
    QString faults;
    int rate = 100;
    std::uint32_t seed = FixedSeed;

    bool single() const { return step >= 0; }
    // The one fault of a row aimed at one step; empty for a mixed row.
    QString fault() const { return faults.contains(QLatin1Char(',')) ? QString() : faults; }
};

QStringList allFaults();
// The seeds a fault's rows run with in CI, and with the environment's seeds.
QList<std::uint32_t> fixedSeeds(const QString &fault);
QList<std::uint32_t> rowSeeds(const QString &fault);

// The columns of every table.
void addColumns();
// For each step and fault a row aimed at that step; then a mixed row (every
// fault, 40 % of every request on the steps' port). Each with the fixed seed, or with
// every seed the environment asks for.
void addRows(const QString &exchange, const QList<Step> &steps);
// One row, unless another shard of the table runs it.
void addRow(const Row &row, const QList<Step> &steps);
// A row that once found a fault, kept with the seed that found it.
void addPinned(const QString &exchange, const QList<Step> &steps, int step, const QString &faults, std::uint32_t seed,
               int rate = 100);
Row fetchRow();

// The seeds of the run: {fixed} in CI, otherwise those of the environment.
QList<std::uint32_t> seeds(std::uint32_t fixed);
// True when the environment chose the seeds.
bool seedsFromEnvironment();

// One request the device received, with what the chaos rule did to it.
struct Request
{
    qint64 timeMs = 0;
    std::uint16_t port = 0;
    QByteArray bytes;
    QString header; // "1,0,3"
    QString reply;  // the header of the reply sent ("1,0,2"), after a corruption; "none"
    ChaosMark mark;

    // A reply with `h` left the device's own address: the tool may take it.
    bool answeredWith(const QString &h) const { return reply == h && mark.fault != QLatin1String("other"); }
    // The reply went out, from the device's own address and whole enough
    // to carry its header (no drop, lose, other, and no cut below 3 bytes).
    bool answered() const;
    // A reply with `h` and at least `length` bytes left the device's own
    // address (a cut one only when the cut kept that much).
    bool carried(const QString &h, int length) const;
};

// The emulated device of one row, with its chaos rule.
class Bench
{
public:
    Bench();
    ~Bench();

    // Starts the emulator with 127.0.0.2 and its knobs ("name=Lab AP");
    // false fails the test (QVERIFY inside).
    bool start(const QStringList &knobs = {}, const QStringList &arguments = {});
    // Arms the row's rule on `steps` (or on every request to `port`).
    bool arm(const Row &row, const QList<Step> &steps, std::uint16_t port);
    // A control command whose reply must start with "ok".
    bool ok(const QString &line);
    QString command(const QString &line);
    QJsonObject status();
    QByteArray image();
    // The requests the device received since the last call. A control
    // command's round trip first, so that every request that reached the
    // device before it is on record.
    QList<Request> newRequests();
    // Requests the armed rule has faulted so far.
    int faulted();
    EmulatorProcess &emulator() { return *m_emu; }

private:
    std::unique_ptr<EmulatorProcess> m_emu;
    int m_seen = 0;
    QString m_rule;
};

// For messages: "30213:1,0,1>1,0,2 | 30213:1,0,3>1,0,6 [twice]".
QString trace(const QList<Request> &requests);

// One run of an exchange: when it began, how long it took, what the device
// received meanwhile.
struct Run
{
    int index = 0;
    qint64 from = 0;
    qint64 took = 0;
    QList<Request> requests;
    QString trace;

    QList<Request> of(const Step &step) const;
    bool sent(const Step &step) const { return !of(step).isEmpty(); }
};
Run begin(Bench &bench, int index);
void end(Bench &bench, Run *run);
// "run 2, Done after 412 ms: <what>; wire: ..." for a failure message.
QString explain(const Run &run, const exch::Outcome &outcome, const QString &what);

// The bound on an exchange's clock time: its documented waits, plus slack
// for a busy machine and the sanitizers.
qint64 budget(qint64 documentedMs);

QString statusText(exch::Status status);

// A verdict the tool reports is one the device gave in this run, or one a
// corruption made out of another answer.
bool justified(const Run &run, const QString &header);
// The same for a login's verdict: WrongPassword needs a WrongPassword
// (1,0,4), Blocked a DeviceBlocked (1,0,5).
bool loginVerdictSaid(const Run &run, exch::Status verdict);

// A whole LoginChallenge taken for the verdict on a digest: it can only be a
// copy of the challenge the exchange already took, unless a corruption of
// another answer made it.
bool copiedChallenge(const Run &run, const QByteArray &verdict);

// A reply `header` reached the tool only because a corruption made it: the
// tool cannot tell it from a real one, so a verdict drawn from it is no fault
// of the tool's.
bool corruptedInto(const QList<Request> &requests, const QString &header);

// The time now, as the wire record counts it.
qint64 now();
} // namespace chaos
