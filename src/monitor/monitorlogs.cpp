#include "monitor/monitorlogs.h"

#include "dialogs/latewait.h"
#include "dialogs/log.h"
#include "dialogs/outcometexts.h"
#include "exchange/devicelink.h"
#include "exchange/digestrecord.h"
#include "exchange/logops.h"
#include "link/devicepacket.h"

MonitorLogs::MonitorLogs(Monitor *monitor)
    : QObject(monitor), window(monitor), monitorLink(DeviceLink::forMonitor(this))
{
    setObjectName(QStringLiteral("monitorLogs"));
    connect(window, &Monitor::logRequested, this, &MonitorLogs::download);
}

void MonitorLogs::download(Monitor::LogKind kind)
{
    monitorLink->setDestination(window->deviceAddress().toIPv4Address());
    const exch::DeviceLog log = kind == Monitor::LogKind::Error ? exch::DeviceLog::Error : exch::DeviceLog::Success;
    // The same hold for late answers as every login: a challenge still due
    // to the download before (which gave up on it) must not answer this one.
    if (!OutcomeTexts::maySendPassword(window, *monitorLink) ||
        !waitForLateAnswers(*monitorLink, packet::MonitorPort, {window}))
        return;
    const exch::LogDownload d = [&] {
        const exch::DigestRecord::Allowance once(monitorLink->digests(), monitorLink->destination());
        return exch::monitorDownloadLog(*monitorLink, window->password(), log);
    }();
    const OutcomeMessage message =
        OutcomeTexts::logDownload(LogWindow::Monitor, d, *monitorLink, Monitor::noDeviceText());
    if (d.outcome.ok())
        LOG::open(window, QStringLiteral("logmonitoe"), log, d);
    // Over the viewer, which still shows what the first page held.
    if (!message.none())
        OutcomeTexts::show(window->errorDialog(), message);
}
