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
    m_irregular = false;
    m_current = Copies();
    m_previous = Copies();
    m_longestDelayMs = 0;
    m_clock.start();
    // The pump reads by no miss rule, and the login's ended with its scope.
    Q_UNUSED(link);
}

int FirmwarePump::quietMs() const
{
    return std::clamp(m_longestDelayMs, AnswerWaitMs, QuietCapMs);
}

qint64 FirmwarePump::now() const
{
    return m_clock.elapsed();
}

void FirmwarePump::noteAnswer(Copies &copies)
{
    // Answers are matched to copies in the order they went: a copy lost on
    // the way makes the delay look longer, never shorter.
    if (copies.unanswered()) {
        const qint64 sent = copies.sentAt.at(copies.answered);
        m_longestDelayMs = std::max(m_longestDelayMs, int(std::min<qint64>(now() - sent, QuietCapMs)));
    }
    ++copies.answered;
}

PumpStep FirmwarePump::advance()
{
    ++m_index;
    m_silentTicks = 0;
    m_previous = m_current;
    m_current = Copies();
    return m_index >= packetCount() ? PumpStep::Unconfirmed : PumpStep::Advanced;
}

bool FirmwarePump::earlierMayCome(bool evenAnswered) const
{
    if (m_index == 0 || m_previous.sent() == 0 || now() >= m_previous.lastSentAt() + quietMs())
        return false;
    return m_previous.unanswered() || m_irregular || evenAnswered;
}

bool FirmwarePump::mustHold() const
{
    if (m_indexByte == IndexByte::Echoed)
        return false;
    // An undecided device's first copy may still prove that it echoes; after
    // that, its answers naming 0 count only once nothing of the packet
    // before can come.
    return earlierMayCome(m_indexByte == IndexByte::Unknown && m_current.sent() > 0);
}

FirmwarePump::Answer FirmwarePump::read(const QByteArray &reply, PumpStep *end)
{
    if (!isAck(reply))
        return Answer::Passed;
    switch (packet::byteAt(reply, 5)) {
    case NextPacket:
        break;
    case WrongFirmwareCode:
        *end = PumpStep::WrongFirmware;
        return Answer::Ended;
    case BlockedCode:
        *end = PumpStep::Blocked;
        return Answer::Ended;
    case CompleteCode:
        *end = PumpStep::Complete;
        return Answer::Ended;
    case CrcErrorCode:
        *end = PumpStep::CrcError;
        return Answer::Ended;
    default:
        return Answer::Passed;
    }

    const std::uint8_t index = packet::byteAt(reply, 3);
    // Index 0 tells nothing: a device that never echoes sends it too.
    if (index != 0 && m_indexByte == IndexByte::Unknown)
        m_indexByte = IndexByte::Echoed;
    if (m_indexByte == IndexByte::Echoed) {
        if (index == std::uint8_t(m_index & 0xFF) && m_current.sent() > 0) {
            noteAnswer(m_current);
            return Answer::Taken;
        }
        if (m_index > 0 && index == std::uint8_t((m_index - 1) & 0xFF) && m_previous.unanswered())
            noteAnswer(m_previous);
        return Answer::Passed;
    }

    if (m_current.sent() > 0 && !earlierMayCome(m_indexByte == IndexByte::Unknown)) {
        noteAnswer(m_current);
        if (m_index > 0)
            m_indexByte = IndexByte::NotEchoed;
        return Answer::Taken;
    }
    // Passed over, but counted: the packet before's copies first (a late
    // answer), then the packet in flight's; one that answers no copy sent
    // is a repeat.
    if (m_index > 0 && m_previous.unanswered()) {
        noteAnswer(m_previous);
        m_irregular = true;
    } else if (m_current.unanswered()) {
        noteAnswer(m_current);
    } else {
        m_irregular = true;
    }
    return Answer::Passed;
}

FirmwarePump::Answer FirmwarePump::absorbWaiting(DeviceLink &link, PumpStep *end)
{
    // What waits is looked at for no longer than one read may take: a flood
    // from the device's address would otherwise hold the tick for as long as
    // it lasts. The rest is dropped with the discard before the send.
    const qint64 until = now() + DeviceSocket::ReadBudgetMs;
    QByteArray reply;
    while (now() < until && link.readDatagram(&reply)) {
        link.clearLastReply();
        const Answer answer = read(reply, end);
        if (answer != Answer::Passed)
            return answer;
    }
    return Answer::Passed;
}

FirmwarePump::Answer FirmwarePump::hold(DeviceLink &link, PumpStep *end, bool *holding)
{
    *holding = false;
    if (!mustHold())
        return Answer::Passed;
    // A tick holds no longer than a packet's window.
    const qint64 tickEnd = now() + AckWindowMs;
    QByteArray reply;
    for (;;) {
        while (now() < tickEnd && link.readDatagram(&reply)) {
            link.clearLastReply();
            const Answer answer = read(reply, end);
            if (answer != Answer::Passed)
                return answer;
        }
        if (!mustHold())
            return Answer::Passed;
        const qint64 t = now();
        if (t >= tickEnd) {
            *holding = true;
            return Answer::Passed;
        }
        const qint64 holdEnd = m_previous.lastSentAt() + quietMs();
        link.wait(int(std::min(holdEnd, tickEnd) - t));
    }
}

PumpStep FirmwarePump::tick(DeviceLink &link)
{
    if (m_index >= packetCount())
        return PumpStep::Unconfirmed;
    if (!m_clock.isValid())
        m_clock.start();

    PumpStep end = PumpStep::NoAck;
    bool holding = false;
    Answer answer = hold(link, &end, &holding);
    if (answer == Answer::Passed && !holding)
        answer = absorbWaiting(link, &end);
    if (answer == Answer::Ended)
        return end;
    if (answer == Answer::Taken)
        return advance();
    if (holding)
        return PumpStep::Waiting;

    link.discardPending();
    QElapsedTimer sinceSend;
    sinceSend.start();
    m_current.sentAt.append(now());
    link.setSendLength(packet::FirmwarePacketLength);
    link.SendPacket(firmwarePacket(m_file, m_index), packet::FirmwarePort);
    // Every other datagram of the window is of the usual length.
    link.setSendLength(packet::MainLength);

    // The pump's reads bypass the link's no-reply rule: a miss here is one
    // silent tick, whatever mode an earlier exchange left the link in.
    QByteArray reply;
    bool got = link.readDatagram(&reply);
    while (got) {
        link.clearLastReply();
        answer = read(reply, &end);
        if (answer == Answer::Ended)
            return end;
        if (answer == Answer::Taken)
            return advance();
        // Passed over: the packet's window still runs.
        const qint64 left = AckWindowMs - sinceSend.elapsed();
        got = left > 0 && (link.readDatagram(&reply) || (link.wait(int(left)) && link.readDatagram(&reply)));
    }
    // A copy without an answer in its window: lost, or late.
    if (m_current.unanswered())
        m_irregular = true;
    if (++m_silentTicks > SilentLimit)
        return PumpStep::TimedOut;
    return PumpStep::NoAck;
}
} // namespace exch
