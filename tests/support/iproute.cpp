#include "support/iproute.h"

#include <QProcess>

bool ipRoute(const QStringList &arguments)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), QStringList{QStringLiteral("route")} + arguments);
    return ip.waitForFinished(5000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
}
