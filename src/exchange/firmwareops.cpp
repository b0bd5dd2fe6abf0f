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

void FirmwarePump::start()
{
    *this = FirmwarePump(m_file);
    m_clock.start();
}

int FirmwarePump::quietMs() const
{
    return std::clamp(m_longestDelayMs, AnswerWaitMs, QuietCapMs);
}

qint64 FirmwarePump::now() const
{
    return m_clock.elapsed();
}

void FirmwarePump::learn(Timing timing)
{
    m_timing = std::max(m_timing, timing);
}

int FirmwarePump::holdMs() const
{
    const bool undecided = m_indexByte == IndexByte::Undecided;
    switch (m_timing) {
    case Timing::Prompt:
        return undecided ? quietMs() : 0;
    case Timing::Late:
        return undecided ? QuietCapMs : quietMs();
    case Timing::Erratic:
        break;
    }
    return QuietCapMs;
}

bool FirmwarePump::previousSettled() const
{
    return m_index == 0 || m_previous.sent() == 0 || now() >= m_previous.settledFrom() + holdMs();
}

bool FirmwarePump::mayGo() const
{
    // An undecided device's first copy may prove that it echoes.
    return m_indexByte == IndexByte::Echoed || (m_indexByte == IndexByte::Undecided && m_current.sent() == 0) ||
           previousSettled();
}

void FirmwarePump::noteAnswer(Copies &copies, qint64 sentAt)
{
    m_longestDelayMs = std::max(m_longestDelayMs, int(std::min<qint64>(now() - sentAt, QuietCapMs)));
    if (copies.unanswered())
        ++copies.answered;
    copies.lastAnswerAt = now();
}

void FirmwarePump::notePassedOver(Copies &copies)
{
    // Answers are matched to copies in the order they went: a copy lost on
    // the way makes the delay look longer, never shorter.
    noteAnswer(copies, copies.unanswered() ? copies.sentAt.at(copies.answered) : copies.lastSentAt());
}

PumpStep FirmwarePump::advance()
{
    ++m_index;
    m_silentTicks = 0;
    m_previous = m_current;
    m_current = Copies();
    return m_index >= packetCount() ? PumpStep::Unconfirmed : PumpStep::Advanced;
}

std::optional<PumpStep> FirmwarePump::receive(const QByteArray &datagram)
{
    if (!isAck(datagram))
        return std::nullopt;
    switch (packet::byteAt(datagram, 5)) {
    case NextPacket:
        break;
    case WrongFirmwareCode:
        return PumpStep::WrongFirmware;
    case BlockedCode:
        return PumpStep::Blocked;
    case CompleteCode:
        return m_doubted.any() ? PumpStep::CompleteInDoubt : PumpStep::Complete;
    case CrcErrorCode:
        return PumpStep::CrcError;
    default:
        return std::nullopt;
    }
    // Index 0 tells nothing: a device that never echoes sends it too.
    const std::uint8_t index = packet::byteAt(datagram, 3);
    if (index != 0)
        m_indexByte = IndexByte::Echoed;
    return m_indexByte == IndexByte::Echoed ? receiveNamed(index) : receiveUnnamed();
}

std::optional<PumpStep> FirmwarePump::receiveNamed(std::uint8_t index)
{
    // The device got that packet.
    if (index < m_unproven.size()) {
        m_unproven.reset(index);
        m_doubted.reset(index);
    }
    if (index == std::uint8_t(m_index & 0xFF) && m_current.sent() > 0) {
        noteAnswer(m_current, m_current.lastSentAt());
        return advance();
    }
    if (m_index > 0 && index == std::uint8_t((m_index - 1) & 0xFF) && m_previous.unanswered())
        notePassedOver(m_previous);
    return std::nullopt;
}

std::optional<PumpStep> FirmwarePump::receiveUnnamed()
{
    if (m_current.sent() > 0 && previousSettled()) {
        if (m_index > 0) {
            if (holdMs() < QuietCapMs)
                m_unproven.set(std::size_t(m_index));
            m_indexByte = IndexByte::Zero;
        }
        // Taken in the window of the last copy.
        noteAnswer(m_current, m_current.lastSentAt());
        return advance();
    }
    // Passed over: a late answer to the packet before, or one to the packet
    // in flight while it waits; with no copy left to answer, a repeat (of
    // the packet before, as far as the hold is concerned).
    const bool repeat = !(m_index > 0 && m_previous.unanswered()) && !m_current.unanswered();
    Copies &copies = (m_index > 0 && (m_previous.unanswered() || repeat)) ? m_previous : m_current;
    const qint64 late = now() - copies.settledFrom();
    if (repeat) {
        // The device answers more often than it gets copies: no hold short
        // of the cap tells its repeats from answers, and any packet taken
        // with less may have been taken on one.
        m_doubted |= m_unproven;
        learn(Timing::Erratic);
    } else if (&copies == &m_previous) {
        // Had the packet in flight gone, this answer would have been taken.
        if (late > holdMs())
            m_doubted |= m_unproven;
        learn(Timing::Late);
    }
    // Late even for the last copy: the quiet time may not cover the next one.
    if (now() - copies.lastSentAt() > quietMs() / 2)
        learn(Timing::Erratic);
    notePassedOver(copies);
    return std::nullopt;
}

std::optional<PumpStep> FirmwarePump::receiveWaiting(DeviceLink &link, qint64 until)
{
    QByteArray datagram;
    while (now() < until && link.readDatagram(&datagram)) {
        link.clearLastReply();
        if (const auto step = receive(datagram))
            return step;
    }
    return std::nullopt;
}

std::optional<PumpStep> FirmwarePump::beforeSend(DeviceLink &link)
{
    // A tick holds no longer than a packet's window.
    const qint64 tickEnd = now() + AckWindowMs;
    // What waits is looked at for no longer than one read may take: a flood
    // from the device's address would otherwise hold the tick for as long as
    // it lasts. The rest is dropped with the discard before the send.
    if (const auto step = receiveWaiting(link, now() + DeviceSocket::ReadBudgetMs))
        return step;
    while (!mayGo()) {
        const qint64 t = now();
        if (t >= tickEnd)
            return PumpStep::Waiting;
        link.wait(int(std::min(m_previous.settledFrom() + holdMs(), tickEnd) - t));
        if (const auto step = receiveWaiting(link, tickEnd))
            return step;
    }
    return std::nullopt;
}

std::optional<PumpStep> FirmwarePump::sendAndReceive(DeviceLink &link)
{
    link.discardPending();
    const qint64 windowEnd = now() + AckWindowMs;
    m_current.sentAt.append(now());
    link.setSendLength(packet::FirmwarePacketLength);
    link.SendPacket(firmwarePacket(m_file, m_index), packet::FirmwarePort);
    // Every other datagram of the window is of the usual length.
    link.setSendLength(packet::MainLength);

    // The pump's reads bypass the link's no-reply rule: a miss here is one
    // silent tick, whatever mode an earlier exchange left the link in.
    QByteArray datagram;
    bool got = link.readDatagram(&datagram);
    while (got) {
        link.clearLastReply();
        if (const auto step = receive(datagram))
            return step;
        // Passed over: the packet's window still runs.
        const qint64 left = windowEnd - now();
        got = left > 0 && (link.readDatagram(&datagram) || (link.wait(int(left)) && link.readDatagram(&datagram)));
    }
    return std::nullopt;
}

PumpStep FirmwarePump::tick(DeviceLink &link)
{
    if (m_index >= packetCount())
        return PumpStep::Unconfirmed;
    if (!m_clock.isValid())
        m_clock.start();

    if (const auto step = beforeSend(link))
        return *step;
    if (const auto step = sendAndReceive(link))
        return *step;
    // A copy without an answer in its window: lost, or late.
    if (m_current.unanswered())
        learn(Timing::Late);
    if (++m_silentTicks <= SilentLimit)
        return PumpStep::NoAck;
    // The device restarts once it has the last packet: with its answer lost,
    // nothing answers the copies.
    return m_index == packetCount() - 1 ? PumpStep::Unconfirmed : PumpStep::TimedOut;
}
} // namespace exch
