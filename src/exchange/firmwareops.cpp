#include "exchange/firmwareops.h"

#include <QElapsedTimer>

#include <algorithm>

#include "exchange/challenge.h"
#include "exchange/devicelink.h"
#include "link/devicepacket.h"
#include "link/logindigest.h"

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
    const ChallengeStep step = requestChallenge(link, packet::FirmwarePort, 0, ChallengeRetryWait);
    if (step.kind != ChallengeStep::Challenge)
        return outcomeOf(step);

    unsigned char digest[packet::DigestSize];
    loginDigest(reinterpret_cast<const unsigned char *>(step.bytes.constData()), password, digest);
    QByteArray request = packet::makeRequest(packet::FirmwareLogin, packet::MainLength);
    std::copy_n(digest, packet::DigestSize, request.begin() + packet::ChallengeOffset);
    const QByteArray header = file.loginBytes();
    std::copy(header.begin(), header.end(), request.begin() + LoginBytesOffset);
    link.setSendLength(packet::MainLength);
    link.SendPacket(request, packet::FirmwarePort);
    link.wait(VerdictWait);

    QByteArray reply;
    if (!link.receiveOrRetry(&reply, false, VerdictRetryWait, false))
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
    return step != PumpStep::Advanced && step != PumpStep::NoAck;
}

void FirmwarePump::start(DeviceLink &link)
{
    m_index = 0;
    m_silentTicks = 0;
    link.clearMisses();
}

PumpStep FirmwarePump::tick(DeviceLink &link)
{
    if (m_index >= packetCount())
        return PumpStep::Unconfirmed;

    QElapsedTimer sinceSend;
    sinceSend.start();
    link.setSendLength(packet::FirmwarePacketLength);
    link.SendPacket(firmwarePacket(m_file, m_index), packet::FirmwarePort);
    // Every other datagram of the window is of the usual length.
    link.setSendLength(packet::MainLength);

    QByteArray reply;
    link.ReceivePacket(&reply, false);
    // Answers to earlier packets may still be waiting (a device that
    // acknowledges twice, a late acknowledgement): pass over them while the
    // packet's window lasts, so that one stray answer costs no extra tick.
    while (!reply.isEmpty()) {
        if (reply.size() >= AckSize && packet::isMessage(reply, packet::FirmwareAck) &&
            packet::byteAt(reply, 4) == packet::FirmwareMarker) {
            switch (packet::byteAt(reply, 5)) {
            case NextPacket:
                if (packet::byteAt(reply, 3) == (m_index & 0xFF)) {
                    ++m_index;
                    m_silentTicks = 0;
                    return m_index >= packetCount() ? PumpStep::Unconfirmed : PumpStep::Advanced;
                }
                break;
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
        reply.clear();
        const qint64 left = AckWindowMs - sinceSend.elapsed();
        if (left <= 0 || !link.wait(int(left)) || !link.ReceivePacket(&reply, false))
            break;
    }

    if (link.missCount() > MissLimit)
        return PumpStep::GaveUp;
    if (++m_silentTicks > SilentLimit)
        return PumpStep::TimedOut;
    return PumpStep::NoAck;
}
} // namespace exch
