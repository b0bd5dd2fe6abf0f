/*
 * Implements the chaos rule set. add parses a rule's key=value options into a seeded Rule. draw
 * runs the generator of every matching rule for each request and returns the first fault that
 * hits, and ChaosDraw::apply turns that draw into changed reply bytes plus a note for the wire
 * record. draw also keeps the per-rule counters that stats reports, and it deletes a rule whose
 * count runs out; remove deletes rules through removeRule.
 */
#include "chaos.h"

#include "emulatorbytes.h"
#include "rulelist.h"

#include <algorithm>

namespace emu
{
namespace
{
// Used when a rule gives no faults=; Lose is not in the list, so such a rule never picks Lose.
constexpr ChaosFault DefaultFaults[] = {ChaosFault::Drop,     ChaosFault::Twice,   ChaosFault::Delay,
                                        ChaosFault::Truncate, ChaosFault::Corrupt, ChaosFault::Other};

// Compares exact, case-sensitive names from Drop up to before Count, so "none" and "count" are
// rejected as unknown faults.
bool faultByName(const QString &text, ChaosFault *out)
{
    for (int f = int(ChaosFault::Drop); f < int(ChaosFault::Count); ++f) {
        if (text == QLatin1String(ChaosRules::name(ChaosFault(f)))) {
            *out = ChaosFault(f);
            return true;
        }
    }
    return false;
}

bool toNumber(const QString &text, qint64 min, qint64 max, qint64 *out)
{
    bool ok = false;
    // Base 0 accepts C prefixes, so "0x10" reads as 16 and "010" as 8; both bounds are inclusive.
    const qint64 v = text.toLongLong(&ok, 0);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}
} // namespace

const char *ChaosRules::name(ChaosFault fault)
{
    switch (fault) {
    case ChaosFault::Drop:
        return "drop";
    case ChaosFault::Lose:
        return "lose";
    case ChaosFault::Twice:
        return "twice";
    case ChaosFault::Delay:
        return "delay";
    case ChaosFault::Truncate:
        return "truncate";
    case ChaosFault::Corrupt:
        return "corrupt";
    case ChaosFault::Other:
        return "other";
    case ChaosFault::None:
    case ChaosFault::Count:
        break;
    }
    // None, Count and any value outside the enum all fall through to "none".
    return "none";
}

QString ChaosDraw::note() const
{
    QString text = QStringLiteral("chaos ") + QLatin1String(ChaosRules::name(fault));
    if (fault == ChaosFault::Delay)
        text += QStringLiteral(" %1").arg(delayMs);
    else if (fault == ChaosFault::Other)
        text += QLatin1Char(' ') + from.toString();
    return text;
}

QString ChaosDraw::apply(QByteArray *wire) const
{
    if (fault == ChaosFault::Truncate && !wire->isEmpty()) {
        // Half of the cuts fall inside the first 20 bytes, where headers,
        // challenges and key codes end; the others anywhere before the end.
        const quint32 limit = (b & 1) ? quint32(std::min<qsizetype>(wire->size(), 20)) : quint32(wire->size());
        // The length is always below the limit, so at least one byte is cut; for a 50-byte reply,
        // odd b and a=47 give limit 20 and length 7, while even b gives limit 50 and length 47.
        const int length = int(a % limit);
        wire->truncate(length);
        return QStringLiteral("chaos truncate %1").arg(length);
    }
    if (fault == ChaosFault::Corrupt && !wire->isEmpty()) {
        // The offset stays within the first min(size, span) bytes; with span 3 and a 10-byte
        // reply, a=7 gives offset 1.
        const int offset = int(a % quint32(std::min<qsizetype>(wire->size(), span)));
        // The mask lies in 1..255 and is never zero, so the byte always changes: b=254 gives 0xff,
        // and b=255 gives 0x01.
        const quint8 mask = quint8(1 + b % 255);
        (*wire)[offset] = char(quint8(wire->at(offset)) ^ mask);
        return QStringLiteral("chaos corrupt %1^0x%2").arg(offset).arg(mask, 2, 16, QLatin1Char('0'));
    }
    // An empty reply skips both branches, so it keeps its bytes and gets only the plain note.
    return note();
}

// An option without '=', or with '=' first, uses the whole option as the key and an empty value.
// Any unknown, malformed or out-of-range option fails the whole call, and nothing is added. Later
// options override earlier ones, except faults=, which appends, so a fault listed twice is picked
// twice as often.
QString ChaosRules::add(const Target &target, const QStringList &options, bool allowNonLoopback)
{
    Rule rule;
    rule.target = target;
    bool seeded = false;
    for (const QString &option : options) {
        const int eq = int(option.indexOf(QLatin1Char('=')));
        const QString key = eq > 0 ? option.left(eq) : option;
        const QString value = eq > 0 ? option.mid(eq + 1) : QString();
        qint64 n = 0;
        if (key == QLatin1String("seed") && toNumber(value, 0, 0xFFFFFFFFLL, &n)) {
            rule.random.seed(std::mt19937::result_type(n));
            seeded = true;
        } else if (key == QLatin1String("faults") && !value.isEmpty()) {
            // An empty word, as in "drop,,twice", fails as an unknown fault.
            for (const QString &word : value.split(QLatin1Char(','))) {
                ChaosFault f;
                if (!faultByName(word, &f))
                    return QStringLiteral("error unknown fault %1").arg(word);
                rule.faults.append(f);
            }
        } else if (key == QLatin1String("rate") && toNumber(value, 0, 100, &n)) {
            rule.ratePercent = int(n);
        } else if (key == QLatin1String("delay") && toNumber(value, 0, 600000, &n)) {
            rule.delayMs = int(n);
        } else if (key == QLatin1String("span") && toNumber(value, 1, 65507, &n)) {
            rule.span = int(n);
        } else if (key == QLatin1String("count") && value == QLatin1String("all")) {
            rule.remaining = -1;
        } else if (key == QLatin1String("count") && toNumber(value, 1, 1 << 30, &n)) {
            rule.remaining = int(n);
        } else if (key == QLatin1String("from") && rule.from.setAddress(value) &&
                   rule.from.protocol() == QAbstractSocket::IPv4Protocol) {
            // The address is checked only after it parsed as IPv4; anything else falls to the
            // bad-option error.
            if (!allowNonLoopback && !isLoopback(rule.from))
                return QStringLiteral("error from= must be a 127.x.y.z address");
        } else {
            return QStringLiteral("error bad chaos option %1").arg(option);
        }
    }
    if (!seeded)
        return QStringLiteral("error chaos needs seed=N");
    if (rule.faults.isEmpty())
        rule.faults = QList<ChaosFault>(std::begin(DefaultFaults), std::end(DefaultFaults));
    // Ids only grow, so the id of a removed rule is never given again.
    rule.id = m_nextId++;
    m_rules.append(rule);
    return QStringLiteral("ok chaos %1").arg(rule.id);
}

QString ChaosRules::remove(const QString &what)
{
    return removeRule(&m_rules, what, "chaos");
}

QString ChaosRules::stats(const QString &what) const
{
    bool ok = false;
    // Only a decimal id matches; "all" or any non-number skips every rule and reports the error.
    const int id = what.toInt(&ok);
    for (const Rule &r : m_rules) {
        if (!ok || r.id != id)
            continue;
        int faulted = 0;
        QString counts;
        for (int f = int(ChaosFault::Drop); f < int(ChaosFault::Count); ++f) {
            // faulted sums only the faults this rule decided, which can be fewer than its hits
            // when an earlier rule had already decided.
            faulted += r.counts[size_t(f)];
            counts += QStringLiteral(" %1=%2").arg(QLatin1String(name(ChaosFault(f)))).arg(r.counts[size_t(f)]);
        }
        return QStringLiteral("ok matched=%1 faulted=%2").arg(r.matched).arg(faulted) + counts;
    }
    return QStringLiteral("error no chaos rule %1").arg(what);
}

ChaosDraw ChaosRules::draw(const void *device, quint16 port, const QByteArray &request)
{
    ChaosDraw chosen;
    for (int i = 0; i < m_rules.size();) {
        Rule &r = m_rules[i];
        const Target &t = r.target;
        // header compares the first three request bytes; at compares byte 3 and needs at least
        // four bytes.
        const bool matches = (!t.device || t.device == device) && (t.port < 0 || t.port == port) &&
                             (t.header.isEmpty() || request.left(3) == t.header) &&
                             (t.at < 0 || (request.size() > 3 && quint8(request.at(3)) == t.at));
        if (!matches) {
            ++i;
            continue;
        }
        // Always four draws, so the sequence depends only on the seed and
        // the number of requests matched.
        const bool hit = int(r.random() % 100) < r.ratePercent;
        // faults is never empty here, because add fills it with the defaults.
        const ChaosFault fault = r.faults.at(int(r.random() % quint32(r.faults.size())));
        const quint32 a = quint32(r.random());
        const quint32 b = quint32(r.random());
        ++r.matched;
        // A later rule that also hits still advances its generator and matched, but its fault is
        // neither used nor counted.
        if (hit && chosen.fault == ChaosFault::None) {
            chosen = ChaosDraw{fault, r.id, a, b, r.delayMs, r.span, r.from};
            ++r.counts[size_t(fault)];
        }
        // remaining counts matched requests, not faults, and -1 never counts down. When a rule is
        // removed, i stays put so the next rule moves into its place; with count=2, the second
        // matching request removes the rule.
        if (r.remaining > 0 && --r.remaining == 0)
            m_rules.removeAt(i);
        else
            ++i;
    }
    return chosen;
}

} // namespace emu
