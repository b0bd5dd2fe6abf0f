#include "exchange/devicecontrol.h"

#include <cstring>

#include "exchange/challenge.h"
#include "exchange/configtransfer.h"
#include "exchange/devicelink.h"
#include "link/addresstext.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"

namespace exch
{
namespace
{
constexpr int OnlineWaitMs = 500;

// Points the link at the device; false when the address is no single device's.
bool aimAt(DeviceLink &link, std::uint32_t address)
{
    link.setDestination(address);
    return link.destinationIsDevice();
}

QByteArray withData(packet::Header header, const QByteArray &data)
{
    QByteArray request = packet::makeRequest(header, packet::MainLength);
    std::memcpy(request.data() + packet::DataOffset, data.constData(), std::size_t(data.size()));
    return request;
}

bool isDefaultsDone(const QByteArray &reply)
{
    const int tail = int(sizeof packet::DefaultsDoneTail);
    return packet::isMessage(reply, packet::DefaultsDone) && reply.size() >= packet::DataOffset + tail &&
           std::memcmp(reply.constData() + packet::DataOffset, packet::DefaultsDoneTail, std::size_t(tail)) == 0;
}
} // namespace

Outcome checkOnline(DeviceLink &link, std::uint32_t address)
{
    if (!aimAt(link, address))
        return {Status::NotDevice, {}};
    // The check's read takes no miss rule, and the check hands none on: the
    // exchange after it reads by its own.
    const DeviceLink::Scope scope(link);
    // Only an answer to this request tells that the device is there now: a
    // DeviceInfo left waiting (a late or repeated answer to an earlier
    // check) would keep a device that has gone quiet "ON Line".
    link.discardPending();
    if (!link.socketFailed()) {
        link.sendWhole(packet::makeRequest(packet::InfoRequest, packet::MainLength), address, packet::DevicePort);
        link.wait(OnlineWaitMs);
    }
    if (link.socketFailed())
        return {Status::NoReply, {}};
    QByteArray reply;
    if (!link.readDatagram(&reply))
        return {Status::NoReply, {}};
    if (packet::isMessage(reply, packet::DeviceInfo))
        return {Status::Done, reply};
    return {Status::Refused, reply};
}

Outcome probeDevice(DeviceLink &link, std::uint32_t address)
{
    if (!aimAt(link, address))
        return {Status::NotDevice, {}};
    DeviceLink::Scope scope(link);
    link.setSendLength(packet::MainLength);
    link.discardPending();
    // A login's challenge step: its challenge, come late, must not answer the
    // next login on the port (the link holds it), and a verdict of an earlier
    // login is passed over while the challenge may still come.
    scope.awaitStep(LoginStep::Challenge);
    link.SendPacket(packet::makeRequest(packet::LoginRequest, packet::MainLength), packet::DevicePort);
    scope.beStrict();
    QByteArray reply;
    if (!link.receiveOrRetry(&reply, false, 500, true))
        return {Status::NoReply, {}};
    // The probe asks whether a device answers logins there, by the one
    // challenge rule: a challenge cut short is no challenge.
    const ChallengeStep step = classifyChallenge(reply, packet::LoginChallenge);
    if (step.kind == ChallengeStep::Challenge)
        return {Status::Done, step.bytes};
    return {Status::Refused, reply};
}

Outcome restoreDefaults(DeviceLink &link, std::uint32_t address, const QString &password)
{
    if (!aimAt(link, address))
        return {Status::NotDevice, {}};
    DeviceLink::Scope scope(link);
    LoginPlan plan;
    plan.challengeStep.extraWait = 200;
    plan.challengeStep.retries = 1;
    plan.challengeStep.retryWait = 1000;
    plan.verdictStep = plan.challengeStep;
    plan.verdictStep.strict = true;
    plan.verdictStep.retryReport = true;
    const ChallengeStep step = askChallenge(scope, plan);
    switch (step.kind) {
    case ChallengeStep::Challenge:
        break;
    case ChallengeStep::Silent:
        // Nothing was asked, so nothing can be confirmed: the last try only
        // tells the user that the device is silent.
        link.wait(200);
        scope.beStrict();
        link.wait(1000);
        link.ReceivePacket(nullptr, true);
        return {Status::NoReply, {}};
    case ChallengeStep::Blocked:
    case ChallengeStep::Other:
        // No challenge, no digest: whatever answered is not asked for the password.
        return outcomeOf(step);
    }

    QByteArray reply;
    if (!sendDigest(scope, plan, requestWithDigest(packet::DefaultsRequest, packet::MainLength, step.bytes, password),
                    &reply))
        return {Status::NoReply, {}};
    if (isDefaultsDone(reply))
        return {Status::Done, reply};
    return loginVerdict(reply);
}

bool sendNewAddress(DeviceLink &link, std::uint32_t newAddress, std::uint16_t port, const QByteArray &replacement,
                    int interfaceIndex)
{
    link.StopPacketTimers();
    unsigned char bytes[4];
    IPtoBytes(newAddress, bytes);
    link.setSendLength(packet::MainLength);
    link.setDestination(DeviceSocket::Broadcast);
    const QByteArray request = replacement.isEmpty()
                                   ? withData(packet::ChangeIpRequest, QByteArray(reinterpret_cast<char *>(bytes), 4))
                                   : replacement;
    return link.sendWholeVia(request, DeviceSocket::Broadcast, port, interfaceIndex) >= 0;
}
} // namespace exch
