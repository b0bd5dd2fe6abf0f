/*
 * Parses, keeps and applies seeded random loss, delay and repeat rules for datagrams, each rule
 * keyed by a device pointer and a port. add builds a rule from "key=value" options and insists on
 * a seed, so a rule's draws can be replayed. dropIncoming and outgoing run every rule whose
 * matches accepts the datagram, bump its counters and merge all their effects into one verdict.
 * stats reads those counters back by rule id, and remove goes through removeRule.
 */
#include "lossy.h"

#include "rulelist.h"

#include <algorithm>

namespace emu
{
namespace
{
// Percentages in hundredths of a thousandth: "in=12.5" is exact.
constexpr quint32 PercentScale = 100000;

// "MIN-MAX" or "N" in ms.
bool toRange(const QString &text, int *min, int *max)
{
    // "5-2" splits into two parts but fails the min <= max test. "1-2-3" gives three parts, so
    // both flags stay false.
    const QStringList range = text.split(QLatin1Char('-'));
    bool minOk = false;
    bool maxOk = false;
    if (range.size() == 2) {
        *min = range.at(0).toInt(&minOk);
        *max = range.at(1).toInt(&maxOk);
    } else if (range.size() == 1) {
        *min = *max = range.at(0).toInt(&minOk);
        // A single number is a fixed value: "40" sets both ends to 40.
        maxOk = minOk;
    }
    return minOk && maxOk && *min >= 0 && *max <= 600000 && *min <= *max;
}

bool toPercent(const QString &text, double *out)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v < 0 || v > 100)
        return false;
    *out = v;
    return true;
}
} // namespace

QString LossyRules::Out::note() const
{
    if (!matched)
        return QString();
    // A dropped first copy reports no delay. The repeat part is added only if a repeat was
    // scheduled or dropped.
    QString text = dropped ? QStringLiteral("lossy out-drop") : QStringLiteral("lossy delay %1").arg(delayMs);
    if (repeatDropped)
        text += QStringLiteral("; lossy repeat-drop");
    else if (repeatMs >= 0)
        text += QStringLiteral("; lossy repeat %1").arg(repeatMs);
    return text;
}

bool LossyRules::Rule::hit(double percent)
{
    // The modulus is 10,000,000. For in=12.5 the threshold is 1,250,000, so a hit is 12.5% likely.
    // A percent of 0 never hits and 100 always does.
    const quint32 r = quint32(random()) % (100 * PercentScale);
    return double(r) < percent * PercentScale;
}

QString LossyRules::add(const void *device, int port, const QStringList &options)
{
    Rule rule;
    rule.device = device;
    rule.port = port;
    bool seeded = false;
    for (const QString &option : options) {
        const int eq = int(option.indexOf(QLatin1Char('=')));
        // An option with no '=' or a leading '=' becomes a key with an empty value.
        const QString key = eq > 0 ? option.left(eq) : option;
        const QString value = eq > 0 ? option.mid(eq + 1) : QString();
        bool ok = false;
        if (key == QLatin1String("seed")) {
            // Base 0 accepts a 0x prefix. The range is 32 bits to fit the mt19937 seed, and a
            // later seed= reseeds the rule.
            const qint64 seed = value.toLongLong(&ok, 0);
            if (!ok || seed < 0 || seed > 0xFFFFFFFFLL)
                return QStringLiteral("error bad lossy option %1").arg(option);
            rule.random.seed(std::mt19937::result_type(seed));
            seeded = true;
        } else if (key == QLatin1String("in") && toPercent(value, &rule.inPercent)) {
        } else if (key == QLatin1String("out") && toPercent(value, &rule.outPercent)) {
        } else if (key == QLatin1String("delay")) {
            if (!toRange(value, &rule.minDelayMs, &rule.maxDelayMs))
                return QStringLiteral("error bad lossy option %1 (want delay=MIN-MAX in ms)").arg(option);
        } else if (key == QLatin1String("repeat")) {
            if (!toRange(value, &rule.minRepeatMs, &rule.maxRepeatMs))
                return QStringLiteral("error bad lossy option %1 (want repeat=MIN-MAX in ms)").arg(option);
        } else {
            // Also reached by in= or out= with a value outside 0-100, since those branches match
            // only when toPercent succeeds.
            return QStringLiteral("error bad lossy option %1").arg(option);
        }
    }
    if (!seeded)
        return QStringLiteral("error lossy needs seed=N");
    // The id is taken only after every option parses, so a rejected add uses no id.
    rule.id = m_nextId++;
    m_rules.append(rule);
    return QStringLiteral("ok lossy %1").arg(rule.id);
}

QString LossyRules::remove(const QString &what)
{
    return removeRule(&m_rules, what, "lossy");
}

QString LossyRules::stats(const QString &what) const
{
    bool ok = false;
    // Text that is not a number matches no rule and gets the error reply.
    const int id = what.toInt(&ok);
    for (const Rule &r : m_rules) {
        if (ok && r.id == id)
            return QStringLiteral("ok in=%1 inDropped=%2 out=%3 outDropped=%4")
                .arg(r.in)
                .arg(r.inDropped)
                .arg(r.out)
                .arg(r.outDropped);
    }
    return QStringLiteral("error no lossy rule %1").arg(what);
}

bool LossyRules::dropIncoming(const void *device, quint16 port)
{
    bool dropped = false;
    // There is no early exit. Every matching rule counts and draws, so each rule's random stream
    // keeps in step even after another rule has dropped the datagram.
    for (Rule &r : m_rules) {
        if (!r.matches(device, port))
            continue;
        ++r.in;
        if (r.hit(r.inPercent)) {
            ++r.inDropped;
            dropped = true;
        }
    }
    return dropped;
}

LossyRules::Out LossyRules::outgoing(const void *device, quint16 port)
{
    Out out;
    for (Rule &r : m_rules) {
        if (!r.matches(device, port))
            continue;
        // Always two draws, so the sequence depends only on the seed and
        // the number of datagrams.
        const bool lost = r.hit(r.outPercent);
        const quint32 d = quint32(r.random());
        ++r.out;
        out.matched = true;
        if (lost) {
            ++r.outDropped;
            out.dropped = true;
        }
        // Delays from all matching rules add up. With delay=10-30, d % 21 gives 0-20, so the delay
        // is 10-30.
        out.delayMs += r.minDelayMs + int(d % quint32(r.maxDelayMs - r.minDelayMs + 1));
        if (r.minRepeatMs < 0)
            continue;
        // The repeat: two draws more, whatever became of the first copy.
        const bool repeatLost = r.hit(r.outPercent);
        const quint32 e = quint32(r.random());
        ++r.out;
        if (repeatLost) {
            ++r.outDropped;
            out.repeatDropped = true;
        }
        // Taking max with 0 lets the first repeat start from zero, and later rules add to it.
        out.repeatMs = std::max(out.repeatMs, 0) + r.minRepeatMs + int(e % quint32(r.maxRepeatMs - r.minRepeatMs + 1));
    }
    if (out.dropped)
        out.delayMs = 0;
    // The -1 makes note skip the repeat delay.
    if (out.repeatDropped)
        out.repeatMs = -1;
    return out;
}

} // namespace emu
