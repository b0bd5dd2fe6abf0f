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
    // An earlier login's answer may still come: a challenge now cannot be
    // told from it, and no digest is sent for it.
    bool challengeMayBeStale = false;
};

// Each login reads by its own miss rule in its own scope, whatever the
// exchange before it (the probe, an on-line check, a configuration read)
// did, and nothing of its rule outlasts it.
Outcome monitorLogin(DeviceLink &link, const QString &password, const MonitorWaits &w)
{
    if (!link.destinationIsDevice())
        return {Status::NotDevice, {}};
    DeviceLink::Scope scope(link);
    StepPlan reads;
    reads.retries = w.secondRead ? 1 : 0;
    reads.retryWait = w.retryWait;
    reads.retryReport = true;
    LoginPlan plan;
    plan.port = packet::MonitorPort;
    plan.challengeStep = reads;
    plan.challengeStep.extraWait = RequestWait;
    plan.verdictStep = reads;
    plan.verdictStep.extraWait = w.responseWait;

    // Only a real challenge goes on to a digest. The device that answered
    // with something else is acted on by that answer: a record, a refusal, a
    // blocked device as after a digest; anything else is Refused.
    const ChallengeStep step = askChallenge(scope, plan);
    if (step.kind == ChallengeStep::Silent)
        return {Status::NoReply, {}};
    if (step.kind != ChallengeStep::Challenge)
        return acceptedImageVerdict(step.reply);
    if (w.challengeMayBeStale) {
        // Its own answer may be the one still to come.
        link.answerMayBeStale();
        return {Status::NoReply, step.reply};
    }

    QByteArray reply;
    if (!sendDigest(scope, plan, requestWithDigest(packet::LoginResponse, packet::MainLength, step.bytes, password),
                    &reply))
        return {Status::NoReply, {}};
    return acceptedImageVerdict(reply);
}
} // namespace

Outcome monitorFirstRecord(DeviceLink &link, const QString &password)
{
    return monitorLogin(link, password, {true, 1000, 500});
}

Outcome monitorRefreshSample(DeviceLink &link, const QString &password, int refreshMisses, bool challengeMayBeStale)
{
    return monitorLogin(link, password, {refreshMisses >= RefreshMissesBeforeRetry, 500, 200, challengeMayBeStale});
}

Outcome monitorBackgroundSample(DeviceLink &link, const QString &password)
{
    return monitorLogin(link, password, {true, 1000, 500});
}
} // namespace exch
