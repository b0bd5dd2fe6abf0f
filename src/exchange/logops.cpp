#include "exchange/logops.h"

#include "exchange/challenge.h"
#include "exchange/devicelink.h"
#include "link/devicepacket.h"
#include "link/logpage.h"

namespace exch
{
namespace
{
using logpage::EntriesPerPage;
using logpage::holdsEntries;

QByteArray pageBuffer(const QByteArray &datagram, int size)
{
    QByteArray page = datagram.left(size);
    page.append(QByteArray(size - page.size(), '\0'));
    return page;
}

// The log download's login: every request goes straight out after the
// datagrams waiting are dropped, then the receive: one read and up to
// w.retries more, each after a wait.
LoginPlan logPlan(const DeviceLink &link, const LogWaits &w)
{
    StepPlan step;
    step.send = StepPlan::Direct;
    step.discardFirst = true;
    step.extraWait = w.sendWait;
    step.plain = true;
    step.retries = w.retries;
    step.retryWait = w.retryWait;
    LoginPlan plan;
    plan.port = packet::MonitorPort;
    plan.length = link.sendLength();
    plan.request = packet::LogRequest;
    plan.challenge = packet::LogChallenge;
    plan.challengeStep = step;
    plan.verdictStep = step;
    return plan;
}
} // namespace

LogDownload downloadLog(DeviceLink &link, const QString &password, DeviceLog log, const LogWaits &waits)
{
    LogDownload d;
    const int size = link.readSize();
    d.firstPage = QByteArray(size, '\0');
    d.secondPage = QByteArray(size, '\0');
    if (!link.destinationIsDevice()) {
        d.outcome = {Status::NotDevice, {}};
        return d;
    }
    const int length = link.sendLength();
    DeviceLink::Scope scope(link);
    const LoginPlan plan = logPlan(link, waits);
    // A page is asked for only behind a real challenge.
    const ChallengeStep step = askChallenge(scope, plan);
    if (step.kind == ChallengeStep::Silent) {
        d.outcome = {Status::NoReply, {}};
        return d;
    }
    const auto sub = static_cast<std::uint8_t>(log);
    const packet::Header firstHeader{packet::LogRequest.type, sub};
    const bool challenged = step.kind == ChallengeStep::Challenge;
    // A device that sends the log's first page at once, before any digest,
    // has answered: the page is shown.
    if (!challenged && !packet::isMessage(step.reply, firstHeader)) {
        const Outcome o = outcomeOf(step);
        d.outcome = o.status == Status::Blocked ? o : Outcome{Status::Refused, step.reply};
        return d;
    }

    QByteArray request;
    QByteArray reply = step.reply;
    if (challenged) {
        request = requestWithDigest(firstHeader, length, step.bytes, password);
        if (!sendDigest(scope, plan, request, &reply)) {
            d.outcome = {Status::NoReply, {}};
            return d;
        }
    }
    if (!packet::isMessage(reply, firstHeader)) {
        d.outcome = loginVerdict(reply);
        return d;
    }
    const int count = logpage::pageCount(reply);
    if (!holdsEntries(reply, qMin(count, EntriesPerPage))) {
        d.outcome = {Status::NoReply, reply};
        return d;
    }
    const QByteArray firstPage = reply;
    d.firstPage = pageBuffer(reply, size);
    d.count = count;
    d.outcome = {Status::Done, {}};
    // Without a challenge there is no digest to ask the second page with:
    // any other would be a wrong one, which the device counts towards
    // blocking itself. The first page's entries are shown.
    if (d.count <= EntriesPerPage)
        return d;
    if (!challenged) {
        d.firstPageOnly = true;
        return d;
    }

    // The second page is asked with the same digest.
    request = requestWithDigest({packet::LogRequest.type, std::uint8_t(sub + packet::LogPageOffset)}, length,
                                step.bytes, password);
    // The second page's header is not examined: it is whatever the device
    // sends next, but for a repeat of the first page.
    scope.skipRepeatsOf(firstPage);
    if (sendDigest(scope, plan, request, &reply, Digest::Repeated) && holdsEntries(reply, d.count - EntriesPerPage))
        d.secondPage = pageBuffer(reply, size);
    else
        d.secondPageMissing = true;
    return d;
}

LogDownload editorDownloadLog(DeviceLink &link, const QString &password, DeviceLog log)
{
    return downloadLog(link, password, log, {500, 1, 800});
}

LogDownload monitorDownloadLog(DeviceLink &link, const QString &password, DeviceLog log)
{
    return downloadLog(link, password, log, {200, log == DeviceLog::Error ? 5 : 3, 100});
}
} // namespace exch
