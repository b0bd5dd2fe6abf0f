#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "exchange/outcome.h"

class DeviceLink;

// The main window's device operations besides the search (devicesearch.h)
// and unblocking (recovery.h): on-line check, probe, defaults, new address.
// Each names the device it talks to and points the link there first; each
// refuses, with NotDevice and before anything is sent, an address that is no
// single device's. Only the search and the change of address broadcast.
namespace exch
{
// The on-line check of a typed address: an InfoRequest of 1203 bytes, a
// wait of up to 500 ms and one read, which counts no miss and reports
// nothing; the exchange after it reads by its own rule. Done with the
// DeviceInfo (whole) when the address answered with one; Refused with any
// other datagram of it; NoReply.
Outcome checkOnline(DeviceLink &link, std::uint32_t address);

// The probe of a typed address (CheckDevice): a LoginRequest, a wait of up
// to 200 ms, a strict read without report and, when it found nothing, a
// wait of up to 500 ms and a read with report. Done with the 16-byte
// challenge after a LoginChallenge that holds it whole; Refused after any
// other answer (a DeviceBlocked, or a LoginChallenge cut short, included;
// a verdict of an earlier login only when nothing else came, as for a
// login's challenge step); NoReply, and the challenge may still come late
// (the link holds the port). The challenge is never answered.
Outcome probeDevice(DeviceLink &link, std::uint32_t address);

// Restoring the factory defaults: the login up to the challenge, then the
// DefaultsRequest with the digest. Done after the whole DefaultsDone (all
// seven bytes); WrongPassword; Blocked with the key code, whether it came
// in place of the challenge or after the digest; Refused when the device
// sent no challenge (no digest is sent then) or answered anything else;
// NoReply, after a last read that reports the silence.
Outcome restoreDefaults(DeviceLink &link, std::uint32_t address, const QString &password);

// The change of address: a ChangeIpRequest of 1203 bytes carrying the new
// address, broadcast to port (no device is named: every device that hears
// it takes the address). With a link (an interface index) it goes out of
// that link only, so that only the devices behind it hear it; with 0 the
// ordinary way. Nothing is read. A replacement, when not empty, goes out
// whole in its place (the developer's debug settings). Stops the packet
// timers and clears the miss count first. False when the send failed; the
// link's lastSendError() says why.
bool sendNewAddress(DeviceLink &link, std::uint32_t newAddress, std::uint16_t port,
                    const QByteArray &replacement = QByteArray(), int interfaceIndex = 0);
} // namespace exch
