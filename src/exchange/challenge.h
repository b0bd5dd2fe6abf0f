#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "exchange/devicelink.h"
#include "exchange/outcome.h"
#include "link/devicepacket.h"

namespace exch
{
// The one rule every protected exchange follows before it computes a digest:
// only a real challenge from the device goes on; a DeviceBlocked answer goes
// to recovery with its key code; anything else ends the exchange. The sender
// is checked by the link (only the destination's datagrams are read).
struct ChallengeStep
{
    enum Kind
    {
        Challenge, // bytes: the 16-byte challenge
        Blocked,   // bytes: the 16-byte key code
        Other,     // some other datagram: the exchange ends
        Silent,    // nothing came
    };
    Kind kind = Silent;
    QByteArray bytes;
    QByteArray reply; // the datagram the step took
};

// How one step of a login sends its request and reads the answer. The
// exchanges differ only here, in their port, lengths and in what they do
// with the answer.
struct StepPlan
{
    enum Send
    {
        Packet, // SendPacket: its 200 ms wait, and the packet timer of `slot`
        Direct, // a straight write, no wait of its own
    };
    Send send = Packet;
    exch::PacketSlot slot = exch::PacketSlot::None;
    // Drop whatever waits before the request goes (the editor's and the log
    // downloads' second request; every first request does).
    bool discardFirst = false;
    int extraWait = 0;   // after the send and its own wait
    bool strict = false; // the read mode is made strict before the first read
    // Rule reads go through the no-reply rule: a first read without report
    // and, with `retries`, one more after a strict wait of retryWait. Plain
    // reads take no rule: a first read and up to `retries` more, each after
    // a wait of retryWait.
    bool plain = false;
    int retries = 0;
    int retryWait = 0;
    bool retryReport = false;
};

struct LoginPlan
{
    std::uint16_t port = packet::DevicePort;
    int length = packet::MainLength;
    packet::Header request = packet::LoginRequest;
    packet::Header challenge = packet::LoginChallenge;
    StepPlan challengeStep;
    StepPlan verdictStep;
};

// The one login path, in two steps on a link held by the exchange's scope.
//
// askChallenge sends the plan's request (after dropping everything that
// waits) and reads by the challenge step's plan; only a real challenge goes
// on, and later copies of it are dropped until the scope closes. Refuses
// (Other, nothing sent) when the destination is no single device. While it
// reads, verdicts and log pages (answers of an earlier login) are passed over,
// so that the challenge wins when it comes; when the step's reads end with
// only such answers, the first of them is the step's answer (Other), not
// silence: the device is there.
//
// sendDigest sends the request built on the challenge and reads the answer
// by the verdict step's plan, passing over challenges (a copy, or an answer
// to an earlier request). False when nothing came.
//
// A step whose own answer did not come in time leaves its port held for late
// answers: the link marks that itself as the step's reads end (see
// DeviceLink::lateAnswersLeftMs).
//
// Every digest and every verdict (also one that answers askChallenge, come
// late from an earlier login) goes into the link's record of wrong digests
// (DeviceLink::digests). A new digest that could be the device's third wrong
// one in a row is not sent unless the user said yes to it: sendDigest then
// returns false with nothing sent. mayRiskDigest tells beforehand; a login
// asks it before anything goes. A repeated digest (the same one on the same
// challenge, which the device took already) counts only when refused.
enum class Digest
{
    New,
    Repeated,
};
ChallengeStep askChallenge(DeviceLink::Scope &scope, const LoginPlan &plan);
bool sendDigest(DeviceLink::Scope &scope, const LoginPlan &plan, const QByteArray &request, QByteArray *reply,
                Digest digest = Digest::New);
bool mayRiskDigest(const DeviceLink &link);

// Sorts the answer to a LoginRequest (expected LoginChallenge) or to a
// LogRequest (expected LogChallenge).
ChallengeStep classifyChallenge(const QByteArray &reply, packet::Header expected);

// Maps a step that is not a challenge to the outcome of the exchange it ends.
Outcome outcomeOf(const ChallengeStep &step);

// The 16-byte login digest of a challenge (a shorter one counts as
// zero-filled).
QByteArray digestOf(const QByteArray &challenge, const QString &password);

// A request of length bytes with header and, at bytes 3..18, the 16 bytes
// of code (zero-filled when shorter): the one builder of every request that
// carries a digest or a recovery code.
QByteArray requestWithCode(packet::Header header, int length, const QByteArray &code);

// requestWithCode with the digest of challenge: what every exchange behind
// the password sends once it holds a real challenge (login response,
// defaults, configuration write, log pages, firmware login).
QByteArray requestWithDigest(packet::Header header, int length, const QByteArray &challenge, const QString &password);

// The verdict on a digest: WrongPassword, DeviceBlocked (with its key code)
// or, for anything else, Refused with the datagram in data. Callers check
// their own success answer first.
Outcome loginVerdict(const QByteArray &reply);

// The verdict on a login whose success answer is a LoginAccepted carrying
// the 1200-byte configuration image (the editor's read, the monitor's
// record): Done with those bytes; NoReply with the datagram when it is too
// short to hold them all (a cut image is no image: it would show zeros as
// values); anything else as loginVerdict.
Outcome acceptedImageVerdict(const QByteArray &reply);
} // namespace exch
