#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "exchange/outcome.h"

class DeviceLink;

namespace exch
{
// The login digest step of the main window. Send mode: the LoginResponse
// with the digest of the 16-byte challenge in *code goes to DevicePort
// through SendPacket, which starts packet slot ConfigReply. Return mode: the
// digest replaces *code. Either way the send length becomes 1203. A digest
// that the link's record forbids (it could lock the device) is not sent.
void passwordDigest(DeviceLink &link, QByteArray *code, const QString &password, bool send);

// How the main window's configuration read ended.
struct ConfigRead
{
    // A LoginChallenge came back: the read's own result, which the window ignores.
    bool challenged = false;
    // The device answered the digest with something unrelated: the answer is
    // late, and the ticks of packet slot ConfigReply take it (configReplyTick).
    bool pending = false;
    // When not pending:
    //   Done          data: the 1200-byte configuration image
    //   WrongPassword the password was refused
    //   Blocked       data: the 16-byte key code (in place of the challenge or after the digest)
    //   Refused       the login was not answered by a challenge: nothing more was sent, no message
    //   NoReply       show the no-reply message (the link's gaveUp(true) may have shown it
    //                 already); also for a LoginAccepted too short to hold the whole image
    //                 (data: that datagram), which opens no editor
    //   NotDevice     the destination is no single device; nothing was sent
    Outcome outcome;
};

// The configuration read on the main window's link (its destination the
// current device): LoginRequest to DevicePort, a 200 ms wait, a strict read
// and a reported one 500 ms later; only a real LoginChallenge goes on; the
// LoginResponse through passwordDigest (slot ConfigReply starts); the answer
// read the same way. Every ending but `pending` leaves the packet timers
// stopped; the window stops its other timers on Done and Blocked.
ConfigRead readConfig(DeviceLink &link, const QString &password);

// One tick of packet slot ConfigReply while a configuration read is late.
// Empty while the answer is still awaited (each silent tick adds one to
// *silentTicks, which the caller clears when the read leaves the answer to
// the slot). Otherwise the late path has ended and the packet timers are
// stopped: Done (the image, also left in lastReply), WrongPassword, Blocked,
// NoReply (*silentTicks passed 50, or a cut image: show the no-reply
// message), or Refused (an unrelated datagram, or a failed socket: ends
// without a message). A challenge is passed over: it answers no digest.
std::optional<Outcome> configReplyTick(DeviceLink &link, int *silentTicks);

// The editor's configuration write (its own link, DeviceLink::forEditor):
// LoginRequest to DevicePort, then the NewConfigRequest with the digest and
// image bytes 0..1180, each send followed by waits of 500 and 400 ms and the
// editor's receive (one read, one more after 800 ms). The image goes out only
// after a real LoginChallenge from the device.
//   Done          NewConfigAccepted: the device took the image and restarts
//   WrongPassword the password was refused (the editor keeps its edits)
//   Blocked       data: the key code (in place of the challenge or after the write)
//   Refused       any other answer (data: the datagram): the write failed;
//                 also an image shorter than 1181 bytes, which is not sent
//   NoReply       nothing came (when link.socketFailed(), the socket itself failed:
//                 link.socketError() is the number to show)
//   NotDevice     nothing sent
Outcome writeConfig(DeviceLink &link, const QByteArray &image, const QString &password);

// The editor's receive: one read and, when nothing came, one more after up to 800 ms.
bool editorReceive(DeviceLink &link, QByteArray *reply);
// The editor's send: the request to the destination, then a wait of up to 500 ms.
void editorSend(DeviceLink &link, const QByteArray &request, std::uint16_t port);
} // namespace exch
