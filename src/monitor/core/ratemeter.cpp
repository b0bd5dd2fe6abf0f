#include "monitor/core/ratemeter.h"

#include <QCoreApplication>

namespace monrec
{
namespace
{
RateMeter::Reading unknown()
{
    return {false, QCoreApplication::translate("Monitor", "Unknown"), QString()};
}
} // namespace

RateMeter::Reading RateMeter::update(std::uint32_t total, std::uint32_t upTime, int seconds)
{
    const qint64 before = previous;
    const std::uint32_t upTimeBefore = previousUpTime;
    previous = total;
    previousUpTime = upTime;
    if (before < 0)
        return unknown();
    const bool upTimeWentOn = upTime > upTimeBefore;
    if (upTime < upTimeBefore || (!upTimeWentOn && qint64(total) < before)) {
        // The device restarted, or a replay stepped back: a difference
        // across that step means nothing; begin again.
        avg = 0.0f;
        return unknown();
    }
    const qint64 interval = upTimeWentOn ? qint64(upTime - upTimeBefore) : qint64(seconds);
    if (interval < 1)
        return unknown();
    // While the device ran on, a smaller total is a counter that passed
    // 2^32: the difference modulo 2^32 is what was sent.
    const std::uint32_t bytes = total - std::uint32_t(before);
    const float perSecond = float(bytes) / float(interval);
    avg = (perSecond + avg) * 0.5f;
    return rateReading(avg * 8.0f);
}

void RateMeter::reset()
{
    previous = -1;
    previousUpTime = 0;
    avg = 0.0f;
}

RateMeter::Reading rateReading(float v)
{
    if (v < 1000.0f)
        return {true, QString::number(double(v), 'f', 0), QCoreApplication::translate("Monitor", "bit/s")};
    if (v < 1000000.0f)
        return {true, QString::number(double(v * 0.001f), 'f', 3), QCoreApplication::translate("Monitor", "kbit/s")};
    return {true, QString::number(double(v * 0.000001f), 'f', 3), QCoreApplication::translate("Monitor", "Mbit/s")};
}
} // namespace monrec
