/*
 * Formats a log timestamp as a calendar date counted from 1900 UTC and shifted by zone hours, or
 * as running time.
 */
#include "support/logtime.h"

#include <QDateTime>
#include <QTimeZone>

QString expectedLogTime(quint32 t, int zone)
{
    if (t > 63114788u) {
        const QDateTime epoch(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
        return epoch.addSecs(qint64(t) + 3600 * zone).toString(QStringLiteral("d. M. yyyy  h:mm:ss"));
    }
    // For example, t = 90061 gives 1 days + 1:01:01.
    return QStringLiteral("Sys time: %1 days + %2:%3:%4")
        .arg(t / 86400)
        .arg(t % 86400 / 3600)
        .arg(t % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(t % 60, 2, 10, QLatin1Char('0'));
}
