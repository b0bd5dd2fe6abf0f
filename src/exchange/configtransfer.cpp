#include "exchange/configtransfer.h"

#include <cstring>

#include "exchange/challenge.h"
#include "exchange/devicelink.h"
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
    link.clearMisses();
    link.setSendLength(packet::MainLength);
    link.discardPending();
    // A direct write, not SendPacket: no packet timer for the login request.
    link.sendRaw(packet::makeRequest(packet::LoginRequest, packet::MainLength), packet::DevicePort);
    link.wait(LoginRequestWait);
    link.setMode(ReceiveMode::Strict);
    QByteArray reply;
    if (!link.receiveOrRetry(&reply, false, MainRetryWait, true)) {
        r.outcome = {Status::NoReply, {}};
        return r;
    }
    const ChallengeStep step = takeChallenge(link, reply, packet::LoginChallenge);
    if (step.kind != ChallengeStep::Challenge) {
        r.outcome = outcomeOf(step);
        return r;
    }
    r.challenged = true;

    QByteArray code = step.bytes;
    passwordDigest(link, &code, password, true);
    if (!link.receiveOrRetry(&reply, false, MainRetryWait, true)) {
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
    if (!link.packetTimerRunning(PacketSlot::ConfigReply))
        link.startPacketTimer(PacketSlot::ConfigReply);
    return r;
}

std::optional<Outcome> configReplyTick(DeviceLink &link)
{
    QByteArray reply;
    if (!link.socketFailed()) {
        bool got = link.readDatagram(&reply);
        if (!got) {
            link.wait(TickRetryWait);
            got = link.readDatagram(&reply);
        }
        if (!got) {
            link.setMissCount(std::uint16_t(link.missCount() + 1));
            if (link.missCount() <= MissLimit)
                return std::nullopt;
            link.StopPacketTimers();
            return Outcome{Status::NoReply, {}};
        }
    }
    // A failed socket counts as a datagram without data: the late path ends.
    link.clearMisses();
    QByteArray &last = link.lastReply();
    last.fill('\0');
    const QByteArray data = reply.mid(packet::DataOffset, last.size());
    last.replace(0, data.size(), data);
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
    editorSend(link, packet::makeRequest(packet::LoginRequest, packet::EditorLength), packet::DevicePort);
    link.wait(EditorExtraWait);
    QByteArray reply;
    if (!editorReceive(link, &reply))
        return {Status::NoReply, {}};
    // The whole configuration goes out only after a real challenge.
    const ChallengeStep step = takeChallenge(link, reply, packet::LoginChallenge);
    if (step.kind != ChallengeStep::Challenge) {
        const Outcome o = outcomeOf(step);
        return o.status == Status::Blocked ? o : Outcome{Status::Refused, reply};
    }

    QByteArray request = requestWithDigest(packet::NewConfigRequest, packet::EditorLength, step.bytes, password);
    request.replace(ImageOffset, WrittenImageBytes, image.left(WrittenImageBytes));
    editorSend(link, request, packet::DevicePort);
    link.wait(EditorExtraWait);
    if (!editorReceive(link, &reply))
        return {Status::NoReply, {}};
    if (packet::isMessage(reply, packet::NewConfigAccepted))
        return {Status::Done, {}};
    // Anything but the three listed answers is a failed write, never success.
    return loginVerdict(reply);
}
} // namespace exch
