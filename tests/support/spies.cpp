/*
 * Collects the first argument of each recorded signal as a bool.
 */
#include "support/spies.h"

#include <QSignalSpy>

QList<bool> gaveUps(const QSignalSpy &spy)
{
    QList<bool> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toBool();
    return out;
}
