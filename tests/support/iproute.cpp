/*
 * Runs the ip tool as a child process; ipRoute puts "route" before the arguments.
 */
#include "support/iproute.h"

#include <QProcess>

bool ipCommand(const QStringList &arguments)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), arguments);
    // A failed start or a run past five seconds also gives false.
    return ip.waitForFinished(5000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
}

bool ipRoute(const QStringList &arguments)
{
    return ipCommand(QStringList{QStringLiteral("route")} + arguments);
}
