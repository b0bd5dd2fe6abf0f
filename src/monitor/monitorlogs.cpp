#include "monitor/monitorlogs.h"

#include <QColor>

#include "dialogs/log.h"
#include "dialogs/messageerr.h"
#include "exchange/devicelink.h"
#include "exchange/logops.h"
#include "link/logpage.h"

MonitorLogs::MonitorLogs(Monitor *monitor)
    : QObject(monitor), window(monitor), monitorLink(DeviceLink::forMonitor(this))
{
    setObjectName(QStringLiteral("monitorLogs"));
    connect(window, &Monitor::logRequested, this, &MonitorLogs::download);
}

void MonitorLogs::report(const QString &text, const QColor &colour)
{
    window->errorDialog()->ShowText(text, colour);
    window->errorDialog()->show();
}

void MonitorLogs::download(Monitor::LogKind kind)
{
    monitorLink->setDestination(window->deviceAddress().toIPv4Address());
    const exch::DeviceLog log = kind == Monitor::LogKind::Error ? exch::DeviceLog::Error : exch::DeviceLog::Success;
    const exch::LogDownload d = exch::monitorDownloadLog(*monitorLink, window->password(), log);
    const QString noReply = tr("There is no reply from tarv device.\nPlease check connection and power source.");
    switch (d.outcome.status) {
    case exch::Status::Done:
        break;
    case exch::Status::NoReply:
        if (monitorLink->socketFailed())
            report(tr("Network error, error ID: %1").arg(monitorLink->socketError()), QColor(150, 10, 10));
        else
            report(noReply, QColor(100, 10, 10));
        return;
    case exch::Status::WrongPassword:
        report(tr("You entered incorrect password.\nAccess denied."), QColor(180, 30, 30));
        return;
    case exch::Status::Blocked:
        report(tr("Tarv device is blocked,\nYou can't read its log."), QColor(150, 10, 10));
        return;
    case exch::Status::Refused:
        report(tr("Tarv device sent an unexpected reply.\nThe log can't be shown."), QColor(150, 10, 10));
        return;
    case exch::Status::NotDevice:
        report(Monitor::noDeviceText(), QColor(150, 10, 10));
        return;
    }

    auto *viewer = new LOG(window, QStringLiteral("logmonitoe"), false);
    viewer->SetData(logpage::pageRecords(d.firstPage), logpage::pageRecords(d.secondPage),
                    kind == Monitor::LogKind::Success ? 1 : 2);
    viewer->ShowData(d.count);
    viewer->show();
    // The viewer still shows what the first page held.
    if (d.secondPageMissing)
        report(noReply, QColor(100, 10, 10));
}
