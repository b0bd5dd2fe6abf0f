#include "exchange/configtransfer.h"

#include <cstring>

#include "exchange/challenge.h"
#include "exchange/devicelink.h"
#include "exchange/digestrecord.h"
#include "link/devicepacket.h"

namespace exch
{
namespace
{
constexpr int LoginRequestWait = 200;
constexpr int MainRetryWait = 500;
constexpr int TickRetryWait = 500;
constexpr int EditorSendWait = 500;
constexpr int EditorExtraWait = 400;
constexpr int EditorRetryWait = 800;
using packet::WrittenImageBytes;
constexpr int ImageOffset = packet::WriteImageOffset;
} // namespace

void passwordDigest(DeviceLink &link, QByteArray *code, const QString &password, bool send)
{
    link.setSendLength(packet::MainLength);
    if (!send) {
        *code = digestOf(*code, password);
        return;
    }
    if (!link.digests().maySend(link.destination()))
        return;
    link.digests().sent(link.destination());
    link.SendPacket(requestWithDigest(packet::LoginResponse, packet::MainLength, *code, password), packet::DevicePort,
                    PacketSlot::ConfigReply);
}

ConfigRead readConfig(DeviceLink &link, const QString &password)
{
    ConfigRead r;
    if (!link.destinationIsDevice()) {
        r.outcome = {Status::NotDevice, {}};
        return r;
    }
    DeviceLink::Scope scope(link);
    LoginPlan plan;
    // A direct write, not SendPacket: no packet timer for the login request.
    plan.challengeStep.send = StepPlan::Direct;
    plan.challengeStep.extraWait = LoginRequestWait;
    plan.challengeStep.strict = true;
    plan.challengeStep.retries = 1;
    plan.challengeStep.retryWait = MainRetryWait;
    plan.challengeStep.retryReport = true;
    // The LoginResponse starts the slot whose ticks take a late answer.
    plan.verdictStep = plan.challengeStep;
    plan.verdictStep.send = StepPlan::Packet;
    plan.verdictStep.slot = PacketSlot::ConfigReply;
    plan.verdictStep.extraWait = 0;

    const ChallengeStep step = askChallenge(scope, plan);
    if (step.kind == ChallengeStep::Silent) {
        r.outcome = {Status::NoReply, {}};
        return r;
    }
    if (step.kind != ChallengeStep::Challenge) {
        r.outcome = outcomeOf(step);
        return r;
    }
    r.challenged = true;

    QByteArray reply;
    if (!sendDigest(scope, plan, requestWithDigest(packet::LoginResponse, packet::MainLength, step.bytes, password),
                    &reply)) {
        link.StopPacketTimers();
        r.outcome = {Status::NoReply, {}};
        return r;
    }
    r.outcome = acceptedImageVerdict(reply);
    if (r.outcome.status != Status::Refused) {
        link.StopPacketTimers();
        return r;
    }
    // Something unrelated came first: the answer may follow, and the slot's
    // ticks take it. A failed first read has stopped the slot; start it
    // again, or nothing would ever take the answer or report its absence.
    r.pending = true;
    r.outcome = {};
    // That datagram was no verdict: the digest counts until its own comes.
    link.digests().sent(link.destination());
    if (!link.packetTimerRunning(PacketSlot::ConfigReply))
        link.startPacketTimer(PacketSlot::ConfigReply);
    return r;
}

std::optional<Outcome> configReplyTick(DeviceLink &link, int *silentTicks)
{
    // Still the configuration read's verdict step: a challenge (a copy, or
    // the answer to an earlier request) is no answer to the digest.
    DeviceLink::Scope scope(link);
    scope.awaitStep(LoginStep::Verdict);
    QByteArray reply;
    if (!link.socketFailed()) {
        bool got = link.readDatagram(&reply);
        if (!got) {
            link.wait(TickRetryWait);
            got = link.readDatagram(&reply);
        }
        if (!got) {
            if (++*silentTicks <= MissLimit)
                return std::nullopt;
            link.StopPacketTimers();
            return Outcome{Status::NoReply, {}};
        }
    }
    // A failed socket counts as a datagram without data: the late path ends.
    *silentTicks = 0;
    link.digests().noteVerdict(link.destination(), reply);
    link.keepLateReply(reply);
    link.StopPacketTimers();
    return acceptedImageVerdict(reply);
}

void editorSend(DeviceLink &link, const QByteArray &request, std::uint16_t port)
{
    link.discardPending();
    link.sendRaw(request, port);
    link.wait(EditorSendWait);
}

bool editorReceive(DeviceLink &link, QByteArray *reply)
{
    return link.receiveWithRetries(reply, 1, EditorRetryWait);
}

Outcome writeConfig(DeviceLink &link, const QByteArray &image, const QString &password)
{
    if (!link.destinationIsDevice())
        return {Status::NotDevice, {}};
    if (image.size() < WrittenImageBytes)
        return {Status::Refused, {}};
    DeviceLink::Scope scope(link);
    // The editor's send and receive for both requests: each goes straight
    // out after the datagrams waiting are dropped.
    LoginPlan plan;
    plan.length = link.sendLength();
    plan.challengeStep.send = StepPlan::Direct;
    plan.challengeStep.discardFirst = true;
    plan.challengeStep.extraWait = EditorSendWait + EditorExtraWait;
    plan.challengeStep.plain = true;
    plan.challengeStep.retries = 1;
    plan.challengeStep.retryWait = EditorRetryWait;
    plan.verdictStep = plan.challengeStep;
    // The whole configuration goes out only after a real challenge.
    const ChallengeStep step = askChallenge(scope, plan);
    if (step.kind == ChallengeStep::Silent)
        return {Status::NoReply, {}};
    if (step.kind != ChallengeStep::Challenge) {
        const Outcome o = outcomeOf(step);
        return o.status == Status::Blocked ? o : Outcome{Status::Refused, step.reply};
    }

    QByteArray request = requestWithDigest(packet::NewConfigRequest, plan.length, step.bytes, password);
    request.replace(ImageOffset, WrittenImageBytes, image.left(WrittenImageBytes));
    QByteArray reply;
    if (!sendDigest(scope, plan, request, &reply))
        return {Status::NoReply, {}};
    if (packet::isMessage(reply, packet::NewConfigAccepted))
        return {Status::Done, {}};
    // Anything but the three listed answers is a failed write, never success.
    return loginVerdict(reply);
}
} // namespace exch
