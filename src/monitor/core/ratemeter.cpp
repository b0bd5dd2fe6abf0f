#include "monitor/core/ratemeter.h"

#include <QCoreApplication>

namespace monrec
{
RateMeter::Reading RateMeter::update(std::uint32_t total, int seconds)
{
    const qint64 before = previous;
    previous = total;
    if (before < 0 || seconds < 1)
        return {false, QCoreApplication::translate("Monitor", "Unknown"), QString()};
    if (qint64(total) < before) {
        // The counters went down: the device restarted, or a replay stepped
        // back. A difference across that step means nothing; begin again.
        avg = 0.0f;
        return {false, QCoreApplication::translate("Monitor", "Unknown"), QString()};
    }
    const float perSecond = float(std::uint32_t(qint64(total) - before)) / float(seconds);
    avg = (perSecond + avg) * 0.5f;
    return rateReading(avg * 8.0f);
}

void RateMeter::reset()
{
    previous = -1;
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
