// A received datagram as every exchange first sees it: the header checks,
// the challenge rule and the login verdict.
#include "fuzzsupport.h"

#include "exchange/challenge.h"
#include "link/devicepacket.h"

namespace
{
// The reply headers each datagram is tried against; the seeds are built from each of them too.
constexpr packet::Header Replies[] = {
    packet::DeviceInfo,    packet::LoginChallenge,    packet::LoginAccepted,   packet::WrongPassword,
    packet::DeviceBlocked, packet::NewConfigAccepted, packet::FirmwareAck,     packet::LogChallenge,
    packet::RecoveryDone,  packet::RecoveryRefused,   packet::ErrorLogRequest, packet::SuccessLogRequest,
};
} // namespace

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    const QByteArray reply = fuzzBytes(data, size);
    for (const packet::Header h : Replies) {
        // The pointer form and the QByteArray copy must agree for every header, and a match needs
        // at least three bytes with byte 1 zero, so short or foreign datagrams never count as a
        // message.
        const bool is = packet::isMessage(data, qsizetype(size), h);
        fuzzCheck(is == packet::isMessage(reply, h), "both header checks agree");
        fuzzCheck(!is || (size >= 3 && data[1] == 0), "a message has a whole header with byte 1 zero");
    }
    for (const packet::Header expected : {packet::LoginChallenge, packet::LogChallenge}) {
        // The same reply is classified as both kinds of challenge. A Challenge or Blocked step
        // must carry exactly ChallengeSize bytes, a received datagram can never be Silent, and no
        // step's outcome is ok, so success can only come from a later exchange.
        const exch::ChallengeStep step = exch::classifyChallenge(reply, expected);
        if (step.kind == exch::ChallengeStep::Challenge || step.kind == exch::ChallengeStep::Blocked)
            fuzzCheck(step.bytes.size() == packet::ChallengeSize, "a challenge or key code is 16 bytes");
        fuzzCheck(step.kind != exch::ChallengeStep::Silent, "a datagram is never silence");
        const exch::Outcome outcome = exch::outcomeOf(step);
        fuzzCheck(!outcome.ok(), "no challenge step is a success");
    }
    // Whatever the reply, the login verdict is never ok here, and a Blocked verdict must hand over
    // a key code of ChallengeSize bytes.
    const exch::Outcome verdict = exch::loginVerdict(reply);
    fuzzCheck(!verdict.ok(), "the verdict on a digest never says done");
    if (verdict.status == exch::Status::Blocked)
        fuzzCheck(verdict.data.size() == packet::ChallengeSize, "a key code is 16 bytes");
}

QList<QByteArray> tarvFuzzSeeds()
{
    QList<QByteArray> seeds;
    for (const packet::Header h : Replies) {
        // Each header gets a seed of MainLength and one just long enough to reach the end of the
        // challenge.
        seeds << packet::makeRequest(h, packet::MainLength);
        seeds << packet::makeRequest(h, packet::ChallengeOffset + packet::ChallengeSize);
    }
    QByteArray challenge = packet::makeRequest(packet::LoginChallenge, packet::MainLength);
    for (int i = 0; i < packet::ChallengeSize; ++i)
        challenge[packet::ChallengeOffset + i] = char(i * 17 + 1);
    // A cut-off challenge and a four-byte DeviceBlocked datagram probe the length limits.
    seeds << challenge << challenge.left(18) << packet::makeRequest(packet::DeviceBlocked, 4);
    QByteArray foreign = challenge;
    foreign[1] = 1; // byte 1 not zero: no message
    // Two bytes are shorter than any whole header.
    seeds << foreign << QByteArray(2, '\1');
    return seeds;
}
