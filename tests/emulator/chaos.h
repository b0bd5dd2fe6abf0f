// The chaos mode: for each request of an exchange (device, port, request
// header), a generator seeded by the test picks a fault: the request
// dropped, the reply lost, sent twice, delayed, truncated, corrupted or sent
// from another address. For a fixed seed the k-th request a rule matches
// always gets the same fault, whatever the replies are.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <random>

namespace emu
{

enum class ChaosFault
{
    None,
    Drop,     // the request is ignored: not handled, no reply
    Lose,     // handled, the reply not sent
    Twice,    // the reply sent twice
    Delay,    // everything the request causes leaves delayMs later
    Truncate, // the reply cut short
    Corrupt,  // one byte of the reply changed
    Other,    // the reply sent from another address instead of the device's
    Count
};

// What one request gets. The bytes of a truncation or corruption follow
// from the two raw numbers and the reply's length.
struct ChaosDraw
{
    ChaosFault fault = ChaosFault::None;
    int rule = 0;
    quint32 a = 0;
    quint32 b = 0;
    int delayMs = 0;
    int span = 3;
    QHostAddress from;

    // Cuts or changes the reply as the fault says; returns the note for the
    // wire record ("chaos truncate 12", "chaos corrupt 1^0x40", ...).
    QString apply(QByteArray *wire) const;
    QString note() const; // for the faults that leave the bytes alone
};

class ChaosRules
{
public:
    // Which requests a rule watches; `device` is only compared (null: any).
    struct Target
    {
        const void *device = nullptr;
        int port = -1;     // -1: any
        QByteArray header; // empty: any
        int at = -1;       // request byte 3, -1: any
    };

    // Adds a rule from its options (seed=S is required; see README.md);
    // returns "ok chaos <id>" or "error ...".
    QString add(const Target &target, const QStringList &options, bool allowNonLoopback);
    // "unchaos ID|all".
    QString remove(const QString &what);
    // "ok matched=N faulted=N drop=N lose=N twice=N delay=N truncate=N corrupt=N other=N".
    QString stats(const QString &what) const;
    int size() const { return int(m_rules.size()); }

    // Every rule that matches the request draws once, in the order the
    // rules were added; the first that picks a fault decides.
    ChaosDraw draw(const void *device, quint16 port, const QByteArray &request);

    static const char *name(ChaosFault fault);

private:
    struct Rule
    {
        int id = 0;
        Target target;
        QList<ChaosFault> faults;
        int ratePercent = 100;
        int delayMs = 1100;
        int span = 3;
        QHostAddress from{QStringLiteral("127.0.0.254")};
        int remaining = -1; // -1: for good
        std::mt19937 random;
        int matched = 0;
        std::array<int, int(ChaosFault::Count)> counts{};
    };
    QList<Rule> m_rules;
    int m_nextId = 1;
};

} // namespace emu
