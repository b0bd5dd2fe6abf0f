#pragma once

#include <QString>

#include "exchange/devicelink.h"
#include "exchange/outcome.h"

namespace exch
{
// The three monitor logins of the main window, on its link (the destination
// the current device) and MonitorPort: a LoginRequest through SendPacket and
// a further 200 ms wait, a read; only a real LoginChallenge goes on; the
// LoginResponse through SendPacket, a wait, a read. They differ in their
// waits and second reads, and the refresh may leave out the digest (see
// monitorRefreshSample). Each returns:
//   Done          data: the 1200-byte monitor record (the answer's bytes 3..1202)
//   WrongPassword the password was refused
//   Blocked       data: the 16-byte key code (in place of the challenge or after the digest)
//   Refused       the device answered, but with no challenge or with no verdict
//                 (data: the datagram): a datagram was read, nothing more happens
//   NoReply       the last read found nothing (the link's no-reply rule has acted
//                 on it), or a LoginAccepted too short to hold the whole record
//                 (data: that datagram), or a challenge the refresh did not
//                 answer (data: the challenge)
//   NotDevice     the destination is no single device; nothing was sent
// A login whose request is answered by a verdict (a record or a refusal of an
// earlier login's digest, come late) and by nothing else within its waits
// ends as that verdict says, as for the answer to its own digest.
//
// Each reads in a scope of its own on the link: it starts tolerant with no
// misses, whatever the exchange before it did, and leaves nothing behind. A
// login whose answer did not come in time leaves the link a hold for it
// (DeviceLink::lateAnswersLeftMs); its digest and verdict go into the link's
// record of wrong digests (challenge.h).

// "&Monitor": after each request a read and, when it found nothing, strict
// mode, a wait of 1000 ms and a reported read; 500 ms before the reply to
// the LoginResponse is read.
Outcome monitorFirstRecord(DeviceLink &link, const QString &password);

// The refresh tick: a second (strict, reported) read after 500 ms only once
// refreshMisses has reached 3; 200 ms before the reply to the LoginResponse
// is read. NoReply is the tick that adds one to refreshMisses.
// challengeMayBeStale: an earlier login that got no answer in time may
// still be answered; a challenge that comes cannot be told from that
// answer, so none is answered with a digest: NoReply with the challenge in
// data (the device answers, but not in time for the tick).
Outcome monitorRefreshSample(DeviceLink &link, const QString &password, int refreshMisses,
                             bool challengeMayBeStale = false);

// Background logging's tick: the waits and reads of "&Monitor".
Outcome monitorBackgroundSample(DeviceLink &link, const QString &password);
} // namespace exch
