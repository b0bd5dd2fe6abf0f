#include "exchange/firmwareops.h"

#include <QElapsedTimer>

#include <algorithm>

#include "exchange/challenge.h"
#include "exchange/devicelink.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"

namespace
{
// The firmware login's waits: none more before the challenge is read, then
// 1000 ms before the second try; 200 ms after the FirmwareLogin's own wait,
// then 1000 ms before the second try.
constexpr int ChallengeRetryWait = 1000;
constexpr int VerdictWait = 200;
constexpr int VerdictRetryWait = 1000;

constexpr int LoginBytesOffset = 19;
constexpr int AckSize = 6;

enum AckCode : std::uint8_t
{
    NextPacket = 5,
    WrongFirmwareCode = 0x76,
    BlockedCode = 0x17,
    CompleteCode = 0x49,
    CrcErrorCode = 0x62,
};
} // namespace

namespace exch
{
bool isFirmwareRefused(const QByteArray &reply)
{
    return packet::isMessage(reply, packet::FirmwareRefused) && reply.size() > 3 &&
           packet::byteAt(reply, 3) == packet::FirmwareRefusedCode;
}

Outcome firmwareLogin(DeviceLink &link, const FirmwareFile &file, const QString &password)
{
    if (!link.destinationIsDevice())
        return {Status::NotDevice, {}};
    // The login's own reads: whatever an earlier exchange did, its first
    // read does not give up at once.
    DeviceLink::Scope scope(link);
    LoginPlan plan;
    plan.port = packet::FirmwarePort;
    plan.challengeStep.retries = 1;
    plan.challengeStep.retryWait = ChallengeRetryWait;
    plan.verdictStep = plan.challengeStep;
    plan.verdictStep.extraWait = VerdictWait;
    plan.verdictStep.retryWait = VerdictRetryWait;
    const ChallengeStep step = askChallenge(scope, plan);
    if (step.kind != ChallengeStep::Challenge)
        return outcomeOf(step);

    QByteArray request = requestWithDigest(packet::FirmwareLogin, packet::MainLength, step.bytes, password);
    const QByteArray header = file.loginBytes();
    std::copy(header.begin(), header.end(), request.begin() + LoginBytesOffset);
    // A challenge answers a LoginRequest (a repeated or late one), never the
    // digest: the verdict step passes over those.
    QByteArray reply;
    if (!sendDigest(scope, plan, request, &reply))
        return {Status::NoReply, {}};
    if (isFirmwareRefused(reply))
        return {Status::Refused, reply};
    const Outcome verdict = loginVerdict(reply);
    if (verdict.status == Status::WrongPassword || verdict.status == Status::Blocked)
        return verdict;
    // Any other answer: the device takes the firmware.
    return {Status::Done, reply};
}

QByteArray firmwarePacket(const FirmwareFile &file, int k)
{
    QByteArray p = packet::makeRequest(packet::FirmwarePacket, 5);
    p[3] = char(k & 0xFF);
    p[4] = char(packet::FirmwareMarker);
    p.append(file.packetData(k));
    return p;
}

bool pumpEnded(PumpStep step)
{
    return step != PumpStep::Advanced && step != PumpStep::NoAck && step != PumpStep::Waiting;
}

namespace
{
bool isAck(const QByteArray &reply)
{
    return reply.size() >= AckSize && packet::isMessage(reply, packet::FirmwareAck) &&
           packet::byteAt(reply, 4) == packet::FirmwareMarker;
}
} // namespace

void FirmwarePump::start(DeviceLink &link)
{
    m_index = 0;
    m_silentTicks = 0;
    m_indexByte = IndexByte::Unknown;
    m_current = Copies();
    m_previous = Copies();
    m_longestDelayMs = 0;
    m_clock.start();
    // The pump reads by no miss rule, and the login's ended with its scope.
    Q_UNUSED(link);
}

int FirmwarePump::quietMs() const
{
    return std::clamp(2 * m_longestDelayMs, QuietFloorMs, QuietCapMs);
}

qint64 FirmwarePump::now() const
{
    return m_clock.elapsed();
}

void FirmwarePump::noteDelay(const Copies &copies)
{
    // From the last copy: no longer than the delay of whichever copy it answers.
    m_longestDelayMs = std::max(m_longestDelayMs, int(std::min<qint64>(now() - copies.lastSentAt, QuietCapMs)));
}

PumpStep FirmwarePump::advance()
{
    ++m_index;
    m_silentTicks = 0;
    m_previous = m_current;
    m_current = Copies();
    return m_index >= packetCount() ? PumpStep::Unconfirmed : PumpStep::Advanced;
}

bool FirmwarePump::answersPrevious(std::uint8_t index)
{
    if (m_index == 0 || !m_previous.unanswered() || now() - m_previous.lastSentAt > quietMs())
        return false;
    if (m_indexByte != IndexByte::NotEchoed && index != std::uint8_t((m_index - 1) & 0xFF))
        return false;
    ++m_previous.answered;
    return true;
}

void FirmwarePump::absorbWaiting(DeviceLink &link)
{
    const std::uint8_t inFlight = std::uint8_t(m_index & 0xFF);
    // What waits is looked at for no longer than one read may take: a flood
    // from the device's address would otherwise hold the tick for as long as
    // it lasts. The rest is dropped with the discard before the send.
    const qint64 end = now() + DeviceSocket::ReadBudgetMs;
    QByteArray reply;
    while (now() < end && link.readDatagram(&reply)) {
        if (!isAck(reply))
            continue;
        const std::uint8_t index = packet::byteAt(reply, 3);
        if (!answersPrevious(index) && m_current.unanswered() &&
            (m_indexByte != IndexByte::Echoed || index == inFlight))
            ++m_current.answered;
    }
}

bool FirmwarePump::quiet(DeviceLink &link)
{
    if (m_indexByte != IndexByte::NotEchoed || m_current.sent > 0 || m_previous.sent < 2)
        return false;
    // A tick waits no longer than a packet's window.
    const qint64 tickEnd = now() + AckWindowMs;
    QByteArray reply;
    for (;;) {
        while (m_previous.unanswered() && now() < tickEnd && link.readDatagram(&reply)) {
            if (isAck(reply)) {
                ++m_previous.answered;
                noteDelay(m_previous);
            }
        }
        const qint64 t = now();
        const qint64 quietEnd = m_previous.lastSentAt + quietMs();
        if (!m_previous.unanswered() || t >= quietEnd)
            return false;
        if (t >= tickEnd)
            return true;
        link.wait(int(std::min(quietEnd, tickEnd) - t));
    }
}

PumpStep FirmwarePump::tick(DeviceLink &link)
{
    if (m_index >= packetCount())
        return PumpStep::Unconfirmed;
    if (!m_clock.isValid())
        m_clock.start();
    if (quiet(link))
        return PumpStep::Waiting;

    // Nothing that came before the packet goes can acknowledge it; it only
    // tells which copies sent before were answered.
    absorbWaiting(link);
    link.discardPending();
    QElapsedTimer sinceSend;
    sinceSend.start();
    m_current.lastSentAt = now();
    ++m_current.sent;
    link.setSendLength(packet::FirmwarePacketLength);
    link.SendPacket(firmwarePacket(m_file, m_index), packet::FirmwarePort);
    // Every other datagram of the window is of the usual length.
    link.setSendLength(packet::MainLength);

    // The pump's reads bypass the link's no-reply rule: a miss here is one
    // silent tick, whatever mode an earlier exchange left the link in.
    const std::uint8_t inFlight = std::uint8_t(m_index & 0xFF);
    bool otherIndex = false; // an acknowledgement naming another packet came
    QByteArray reply;
    bool got = link.readDatagram(&reply);
    while (got) {
        link.clearLastReply();
        if (isAck(reply)) {
            switch (packet::byteAt(reply, 5)) {
            case NextPacket: {
                const std::uint8_t index = packet::byteAt(reply, 3);
                if (index == inFlight || m_indexByte == IndexByte::NotEchoed) {
                    // Index 0 tells nothing: a device that never echoes sends it too.
                    if (m_indexByte == IndexByte::Unknown && inFlight != 0)
                        m_indexByte = IndexByte::Echoed;
                    ++m_current.answered;
                    noteDelay(m_current);
                    return advance();
                }
                // A late answer to a copy of the packet before tells
                // nothing about the device; anything else from an undecided
                // one may be its answer to this packet.
                if (m_indexByte == IndexByte::Unknown && !answersPrevious(index))
                    otherIndex = true;
                break;
            }
            case WrongFirmwareCode:
                return PumpStep::WrongFirmware;
            case BlockedCode:
                return PumpStep::Blocked;
            case CompleteCode:
                return PumpStep::Complete;
            case CrcErrorCode:
                return PumpStep::CrcError;
            default:
                break;
            }
        }
        // Passed over (an earlier packet's acknowledgement, another
        // datagram): the packet's window still runs.
        const qint64 left = AckWindowMs - sinceSend.elapsed();
        got = left > 0 && (link.readDatagram(&reply) || (link.wait(int(left)) && link.readDatagram(&reply)));
    }
    if (otherIndex) {
        // The whole window and no acknowledgement naming the packet: the
        // device does not echo the index.
        m_indexByte = IndexByte::NotEchoed;
        ++m_current.answered;
        return advance();
    }

    if (++m_silentTicks > SilentLimit)
        return PumpStep::TimedOut;
    return PumpStep::NoAck;
}
} // namespace exch
