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

// The request, then the receive: one read and up to w.retries more, each
// after a wait. A datagram equal to `repeat` is a duplicate of the answer
// before and counts as none: a first page that came twice is no second page.
bool sendAndReceive(DeviceLink &link, const QByteArray &request, const LogWaits &w, QByteArray *reply,
                    const QByteArray &repeat = QByteArray())
{
    link.discardPending();
    link.sendRaw(request, packet::MonitorPort);
    link.wait(w.sendWait);
    for (int i = 0; i <= w.retries; ++i) {
        if (i > 0) {
            if (link.socketFailed())
                return false;
            link.wait(w.retryWait);
        }
        if (link.readDatagram(reply) && (repeat.isEmpty() || *reply != repeat))
            return true;
    }
    return false;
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
    QByteArray reply;
    if (!sendAndReceive(link, packet::makeRequest(packet::LogRequest, length), waits, &reply)) {
        d.outcome = {Status::NoReply, {}};
        return d;
    }
    // A page is asked for, and shown, only behind a real challenge.
    const ChallengeStep step = classifyChallenge(reply, packet::LogChallenge);
    if (step.kind != ChallengeStep::Challenge) {
        const Outcome o = outcomeOf(step);
        d.outcome = o.status == Status::Blocked ? o : Outcome{Status::Refused, reply};
        return d;
    }

    const auto sub = static_cast<std::uint8_t>(log);
    QByteArray request = requestWithDigest({packet::LogRequest.type, sub}, length, step.bytes, password);
    if (!sendAndReceive(link, request, waits, &reply)) {
        d.outcome = {Status::NoReply, {}};
        return d;
    }
    if (!packet::isMessage(reply, {packet::LogRequest.type, sub})) {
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
    if (d.count <= EntriesPerPage)
        return d;

    // The second page is asked with the same digest.
    request = requestWithDigest({packet::LogRequest.type, std::uint8_t(sub + packet::LogPageOffset)}, length,
                                step.bytes, password);
    // The second page's header is not examined: it is whatever the device
    // sends next, but for a repeat of the first page.
    if (sendAndReceive(link, request, waits, &reply, firstPage) && holdsEntries(reply, d.count - EntriesPerPage))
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
