/*
 * Turns a device clock count into a UTC date by adding seconds to 1 January 1900.
 */
#include "link/deviceclock.h"

namespace deviceclock
{
QDateTime clockTime(std::uint32_t seconds, qint64 shiftSeconds)
{
    const QDateTime epoch(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch.addSecs(qint64(seconds) + shiftSeconds);
}
} // namespace deviceclock
