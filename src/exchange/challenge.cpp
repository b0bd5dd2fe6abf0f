#include "exchange/challenge.h"

#include <cstring>

#include "exchange/devicelink.h"
#include "link/logindigest.h"

namespace exch
{
ChallengeStep classifyChallenge(const QByteArray &reply, packet::Header expected)
{
    ChallengeStep step;
    const int end = packet::ChallengeOffset + packet::ChallengeSize;
    if (packet::isMessage(reply, expected) && reply.size() >= end) {
        step.kind = ChallengeStep::Challenge;
        step.bytes = reply.mid(packet::ChallengeOffset, packet::ChallengeSize);
    } else if (packet::isMessage(reply, packet::DeviceBlocked)) {
        step.kind = ChallengeStep::Blocked;
        // A short DeviceBlocked still blocks; the missing key bytes read as zero.
        step.bytes = reply.mid(packet::ChallengeOffset, packet::ChallengeSize);
        step.bytes.append(QByteArray(packet::ChallengeSize - step.bytes.size(), '\0'));
    } else {
        step.kind = ChallengeStep::Other;
    }
    return step;
}

ChallengeStep takeChallenge(DeviceLink &link, const QByteArray &reply, packet::Header expected)
{
    ChallengeStep step = classifyChallenge(reply, expected);
    if (step.kind == ChallengeStep::Challenge)
        link.skipRepeatsOf(reply);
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
    return {Status::Refused, {}};
}

ChallengeStep requestChallenge(DeviceLink &link, std::uint16_t port, int firstWait, int secondWait)
{
    if (!link.destinationIsDevice())
        return {ChallengeStep::Other, {}};
    link.setSendLength(packet::MainLength);
    link.discardPending();
    link.SendPacket(packet::makeRequest(packet::LoginRequest, packet::MainLength), port);
    link.wait(firstWait);
    QByteArray reply;
    if (!link.receiveOrRetry(&reply, false, secondWait, false))
        return {ChallengeStep::Silent, {}};
    return takeChallenge(link, reply, packet::LoginChallenge);
}

Outcome loginVerdict(const QByteArray &reply)
{
    if (packet::isMessage(reply, packet::WrongPassword))
        return {Status::WrongPassword, {}};
    const ChallengeStep step = classifyChallenge(reply, packet::LoginChallenge);
    if (step.kind == ChallengeStep::Blocked)
        return {Status::Blocked, step.bytes};
    return {Status::Refused, reply};
}

Outcome acceptedImageVerdict(const QByteArray &reply)
{
    if (!packet::isMessage(reply, packet::LoginAccepted))
        return loginVerdict(reply);
    if (reply.size() < packet::DataOffset + packet::ImageSize)
        return {Status::NoReply, reply};
    return {Status::Done, reply.mid(packet::DataOffset, packet::ImageSize)};
}
QByteArray digestOf(const QByteArray &challenge, const QString &password)
{
    unsigned char c[packet::ChallengeSize] = {};
    std::memcpy(c, challenge.constData(), size_t(qMin<qsizetype>(challenge.size(), packet::ChallengeSize)));
    unsigned char d[packet::DigestSize];
    loginDigest(c, password, d);
    return QByteArray(reinterpret_cast<const char *>(d), packet::DigestSize);
}

QByteArray requestWithDigest(packet::Header header, int length, const QByteArray &challenge, const QString &password)
{
    QByteArray request = packet::makeRequest(header, length);
    request.replace(packet::ChallengeOffset, packet::DigestSize, digestOf(challenge, password));
    return request;
}
} // namespace exch
