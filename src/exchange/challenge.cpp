/*
 * Runs the two-step challenge login over a DeviceLink scope and builds every request that carries
 * a digest or code. askChallenge sends the request and sorts the answer with classifyChallenge;
 * the caller then builds a request with requestWithDigest and hands it to sendDigest, which
 * consults and updates the link's DigestRecord around the verdict read. Both steps go through
 * runStep, which takes the send mode and read mode from a StepPlan. loginVerdict and
 * acceptedImageVerdict turn the final datagram into an Outcome, and outcomeOf does so for a
 * challenge step that ended early.
 */
#include "exchange/challenge.h"

#include <cstring>

#include "exchange/devicelink.h"
#include "exchange/digestrecord.h"
#include "link/logindigest.h"

namespace exch
{
ChallengeStep classifyChallenge(const QByteArray &reply, packet::Header expected)
{
    ChallengeStep step;
    // A challenge too short to hold all its bytes is not a challenge; it falls to the
    // DeviceBlocked test or to Other.
    const int end = packet::ChallengeOffset + packet::ChallengeSize;
    if (packet::isMessage(reply, expected) && reply.size() >= end) {
        step.kind = ChallengeStep::Challenge;
        step.bytes = reply.mid(packet::ChallengeOffset, packet::ChallengeSize);
    } else if (packet::isMessage(reply, packet::DeviceBlocked)) {
        step.kind = ChallengeStep::Blocked;
        // A short DeviceBlocked still blocks; the missing key bytes read as zero.
        step.bytes = reply.mid(packet::ChallengeOffset, packet::ChallengeSize);
        // Pads the key code to ChallengeSize: a reply holding 10 of the 16 bytes gets 6 zero
        // bytes, one that ends before the offset gets all 16.
        step.bytes.append(QByteArray(packet::ChallengeSize - step.bytes.size(), '\0'));
    } else {
        step.kind = ChallengeStep::Other;
    }
    // Kept for every kind, so an Other step still carries its datagram.
    step.reply = reply;
    return step;
}

Outcome outcomeOf(const ChallengeStep &step)
{
    switch (step.kind) {
    case ChallengeStep::Blocked:
        return {Status::Blocked, step.bytes};
    case ChallengeStep::Silent:
        return {Status::NoReply, {}};
    case ChallengeStep::Other:
    case ChallengeStep::Challenge:
        break;
    }
    // A Challenge also lands here: callers only pass steps that ended the exchange.
    return {Status::Refused, {}};
}

namespace
{
bool plainReads(DeviceLink &link, const StepPlan &plan, QByteArray *reply)
{
    // Runs retries + 1 reads, e.g. retries 2 gives three reads, waiting only before the second and
    // third; a failed socket stops further waits.
    for (int i = 0; i <= plan.retries; ++i) {
        if (i > 0) {
            if (link.socketFailed())
                break;
            link.wait(plan.retryWait);
        }
        if (link.readDatagram(reply))
            return true;
    }
    // Every read came back empty, so the link's end-of-step read decides the answer and holds the
    // port for late replies.
    return link.endLoginStep(reply);
}

// One step: the request, its waits and its reads. A step that ends without
// its own answer ends through the link's last read (or endLoginStep), which
// holds the port for late answers.
bool runStep(DeviceLink::Scope &scope, const StepPlan &plan, std::uint16_t port, const QByteArray &request,
             QByteArray *reply)
{
    DeviceLink &link = scope.link();
    // Order matters: pending datagrams are dropped, the request goes, the extra wait passes, and
    // the read mode turns strict before the first read.
    if (plan.discardFirst)
        link.discardPending();
    if (plan.send == StepPlan::Direct)
        link.sendRaw(request, port);
    else
        link.SendPacket(request, port, plan.slot);
    link.wait(plan.extraWait);
    if (plan.strict)
        scope.beStrict();
    if (plan.plain)
        return plainReads(link, plan, reply);
    if (plan.retries == 0)
        return link.receiveLast(reply, false);
    return link.receiveOrRetry(reply, false, plan.retryWait, plan.retryReport);
}
} // namespace

ChallengeStep askChallenge(DeviceLink::Scope &scope, const LoginPlan &plan)
{
    DeviceLink &link = scope.link();
    if (!link.destinationIsDevice())
        return {ChallengeStep::Other, {}, {}};
    link.setSendLength(plan.length);
    // Nothing that arrived before the request can answer it.
    link.discardPending();
    scope.awaitStep(LoginStep::Challenge);
    QByteArray reply;
    StepPlan first = plan.challengeStep;
    // Pending datagrams were dropped just above, so a second discard is skipped.
    first.discardFirst = false;
    if (!runStep(scope, first, plan.port, packet::makeRequest(plan.request, plan.length), &reply))
        return {ChallengeStep::Silent, {}, {}};
    const ChallengeStep step = classifyChallenge(reply, plan.challenge);
    if (step.kind == ChallengeStep::Challenge)
        scope.skipRepeatsOf(reply);
    else
        // A verdict come late, on a digest of an earlier login: the device's count follows it.
        link.digests().noteVerdict(link.destination(), reply);
    return step;
}

bool mayRiskDigest(const DeviceLink &link)
{
    return link.digests().maySend(link.destination());
}

bool sendDigest(DeviceLink::Scope &scope, const LoginPlan &plan, const QByteArray &request, QByteArray *reply,
                Digest digest)
{
    DeviceLink &link = scope.link();
    DigestRecord &digests = link.digests();
    const std::uint32_t device = link.destination();
    if (digest == Digest::New) {
        // A digest that could be the device's third wrong one in a row goes
        // only with the user's yes, given before the login started.
        if (!digests.maySend(device))
            return false;
        // Counted before sending, so a digest whose verdict never arrives still counts toward the
        // wrong-digest run.
        digests.sent(device);
    }
    link.setSendLength(plan.length);
    scope.awaitStep(LoginStep::Verdict);
    if (runStep(scope, plan.verdictStep, plan.port, request, reply)) {
        // A digest already taken is refused only when its challenge has gone.
        if (digest == Digest::Repeated && packet::isMessage(*reply, packet::WrongPassword))
            digests.sent(device);
        if (!digests.noteVerdict(device, *reply) && digest == Digest::New)
            digests.answeredOtherwise(device);
        return true;
    }
    // Nothing came; a new digest stays counted from before the send.
    return false;
}

Outcome loginVerdict(const QByteArray &reply)
{
    // WrongPassword is tested first; any other answer is then checked for DeviceBlocked.
    if (packet::isMessage(reply, packet::WrongPassword))
        return {Status::WrongPassword, {}};
    // Classifying against LoginChallenge serves only to spot DeviceBlocked and pad its key code.
    const ChallengeStep step = classifyChallenge(reply, packet::LoginChallenge);
    if (step.kind == ChallengeStep::Blocked)
        return {Status::Blocked, step.bytes};
    return {Status::Refused, reply};
}

Outcome acceptedImageVerdict(const QByteArray &reply)
{
    if (!packet::isMessage(reply, packet::LoginAccepted))
        return loginVerdict(reply);
    // A LoginAccepted too short for the whole image is treated as no answer.
    if (reply.size() < packet::DataOffset + packet::ImageSize)
        return {Status::NoReply, reply};
    return {Status::Done, reply.mid(packet::DataOffset, packet::ImageSize)};
}
QByteArray digestOf(const QByteArray &challenge, const QString &password)
{
    unsigned char c[packet::ChallengeSize] = {};
    // The zero-filled buffer covers a short challenge; the minimum stops the copy at 16 bytes for
    // a longer one.
    std::memcpy(c, challenge.constData(), size_t(qMin<qsizetype>(challenge.size(), packet::ChallengeSize)));
    unsigned char d[packet::DigestSize];
    loginDigest(c, password, d);
    return QByteArray(reinterpret_cast<const char *>(d), packet::DigestSize);
}

QByteArray requestWithCode(packet::Header header, int length, const QByteArray &code)
{
    QByteArray request = packet::makeRequest(header, length);
    // Exactly ChallengeSize bytes: a 10-byte code gets 6 zeros, a 20-byte one is cut to 16.
    const QByteArray bytes = code.left(packet::ChallengeSize).leftJustified(packet::ChallengeSize, '\0');
    request.replace(packet::ChallengeOffset, packet::ChallengeSize, bytes);
    // Cut back to length in case the code ran past the request's end.
    return request.left(length);
}

QByteArray requestWithDigest(packet::Header header, int length, const QByteArray &challenge, const QString &password)
{
    return requestWithCode(header, length, digestOf(challenge, password));
}
} // namespace exch
