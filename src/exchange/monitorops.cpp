#include "exchange/monitorops.h"

#include "exchange/challenge.h"
#include "exchange/devicelink.h"
#include "link/devicepacket.h"

namespace exch
{
namespace
{
constexpr int RequestWait = 200; // after SendPacket's own 200 ms
constexpr int RefreshMissesBeforeRetry = 3;

// Where the three logins differ.
struct MonitorWaits
{
    bool secondRead;  // a strict, reported read when the first found nothing
    int retryWait;    // the wait before it
    int responseWait; // the wait between the LoginResponse and its first read
};

bool readReply(DeviceLink &link, const MonitorWaits &w, QByteArray *reply)
{
    if (!w.secondRead)
        return link.ReceivePacket(reply, false);
    return link.receiveOrRetry(reply, false, w.retryWait, true);
}

// Each login reads by its own miss rule, whatever the exchange before it
// (the probe, an on-line check, a configuration read) left in the link: a
// strict mode or a miss count past the limit taken over from there would
// end monitoring at its first late datagram. Nor does its own strict retry
// outlast it.
class OwnMissRule
{
public:
    explicit OwnMissRule(DeviceLink &link) : m_link(link)
    {
        m_link.setMode(ReceiveMode::Tolerant);
        m_link.clearMisses();
    }
    ~OwnMissRule() { m_link.setMode(ReceiveMode::Tolerant); }
    OwnMissRule(const OwnMissRule &) = delete;
    OwnMissRule &operator=(const OwnMissRule &) = delete;

private:
    DeviceLink &m_link;
};

Outcome monitorLogin(DeviceLink &link, const QString &password, const MonitorWaits &w)
{
    if (!link.destinationIsDevice())
        return {Status::NotDevice, {}};
    const OwnMissRule rule(link);
    link.setSendLength(packet::MainLength);
    link.discardPending();
    link.SendPacket(packet::makeRequest(packet::LoginRequest, packet::MainLength), packet::MonitorPort);
    link.wait(RequestWait);
    QByteArray reply;
    if (!readReply(link, w, &reply))
        return {Status::NoReply, {}};
    // Only a real challenge goes on: a record handed out without a login,
    // or a verdict on a digest never sent, is no answer to this login.
    const ChallengeStep step = takeChallenge(link, reply, packet::LoginChallenge);
    if (step.kind != ChallengeStep::Challenge) {
        const Outcome o = outcomeOf(step);
        return o.status == Status::Blocked ? o : Outcome{Status::Refused, reply};
    }

    link.setSendLength(packet::MainLength);
    link.SendPacket(requestWithDigest(packet::LoginResponse, packet::MainLength, step.bytes, password),
                    packet::MonitorPort);
    link.wait(w.responseWait);
    if (!readReply(link, w, &reply))
        return {Status::NoReply, {}};
    return acceptedImageVerdict(reply);
}
} // namespace

Outcome monitorFirstRecord(DeviceLink &link, const QString &password)
{
    return monitorLogin(link, password, {true, 1000, 500});
}

Outcome monitorRefreshSample(DeviceLink &link, const QString &password, int refreshMisses)
{
    return monitorLogin(link, password, {refreshMisses >= RefreshMissesBeforeRetry, 500, 200});
}

Outcome monitorBackgroundSample(DeviceLink &link, const QString &password)
{
    return monitorLogin(link, password, {true, 1000, 500});
}
} // namespace exch
