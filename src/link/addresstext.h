#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Conversions between the forms an IPv4 address or a device code takes:
// the dotted text typed by the user, the four bytes a, b, c, d carried in
// datagrams and files, and the 32-bit number with a in the top byte.

// Parses a dotted address. On success writes a, b, c, d to out and returns
// true; otherwise returns false and leaves out untouched. Each of the first
// three fields takes up to four characters before its dot; the fourth takes
// up to four characters and ignores anything after them.
bool parseIp(const QString &text, unsigned char out[4]);

void IPtoBytes(std::uint32_t address, unsigned char out[4]);
std::uint32_t BytesToIP(const unsigned char in[4]);

// True for an address a single device can own: not 0.x.x.x, not multicast,
// not the reserved range, not the limited broadcast. Every exchange behind a
// password, the probe and the on-line check refuse anything else before they
// send, so no digest can ever reach more than one device.
bool isDeviceAddress(std::uint32_t address);

// "a.b.c.d" in decimal without leading zeros.
QString addressText(const unsigned char bytes[4]);
QString addressText(std::uint32_t address);

// Two upper-case hexadecimal digits per byte, no separators.
QString hexText(const unsigned char *bytes, int count);
inline QString hexText(const QByteArray &bytes)
{
    return hexText(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
}

// The 16-byte code made of a typed 32-character recovery sequence: two
// characters per byte, a non-hexadecimal character or a missing one counts 0.
void recoveryCode(const QString &sequence, unsigned char out[16]);

// Latin-1 code of a character, 0 where the character lies above 255.
inline unsigned char latin1Code(QChar c)
{
    return c.unicode() > 255 ? 0 : static_cast<unsigned char>(c.unicode());
}
