#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "exchange/outcome.h"
#include "link/devicepacket.h"

class DeviceLink;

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
};

// Sorts the answer to a LoginRequest (expected LoginChallenge) or to a
// LogRequest (expected LogChallenge).
ChallengeStep classifyChallenge(const QByteArray &reply, packet::Header expected);

// classifyChallenge; when the reply is a challenge, the link also drops any
// later copy of that datagram until the next exchange begins. A device that
// sent its challenge twice would otherwise have the copy taken for its
// answer to the digest: defaults restored but reported as refused, a
// firmware login taken as accepted before the device said so.
ChallengeStep takeChallenge(DeviceLink &link, const QByteArray &reply, packet::Header expected);

// Maps a step that is not a challenge to the outcome of the exchange it ends.
Outcome outcomeOf(const ChallengeStep &step);

// The main window's login up to the challenge: a LoginRequest to port
// through SendPacket (its 200 ms wait), a further wait of firstWait ms, one
// read and, when it found nothing, strict mode, a wait of secondWait ms and
// a second read. Neither read reports. Refuses (Other, nothing sent) when
// the destination is no single device.
ChallengeStep requestChallenge(DeviceLink &link, std::uint16_t port, int firstWait, int secondWait);

// The 16-byte login digest of a challenge (a shorter one counts as
// zero-filled).
QByteArray digestOf(const QByteArray &challenge, const QString &password);

// A request of length bytes with header and, at bytes 3..18, the digest of
// challenge: what every exchange behind the password sends once it holds a
// real challenge (login response, defaults, configuration write, log pages,
// firmware login).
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
