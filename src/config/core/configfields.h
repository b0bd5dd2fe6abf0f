#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "config/core/configimage.h"
#include "config/core/passwordblockaddend.h"

// The editor's field conversions between what a page shows and what the
// record holds: addresses, MAC addresses, WEP keys, names, passwords,
// restart times, device items and the password block.

// "a.b.c.d" without leading zeros.
QString ipText(const Ip &ip);
// A dotted quad of four decimal numbers up to 255; on failure ip is untouched.
bool ipFromText(const QString &text, Ip &ip);
// The address as one number, a in the top byte, for range comparisons.
std::uint32_t ipValue(const Ip &ip);

// Twelve upper-case hexadecimal digits.
QString macText(const Mac &mac);
// The whole text read as one hexadecimal number, its lowest 48 bits stored
// most significant byte first ("1A" gives 00 00 00 00 00 1A). An empty or
// non-hexadecimal text is refused and mac is left untouched.
bool macFromText(const QString &text, Mac &mac);
// The six bytes as one number, the first byte the most significant.
std::uint64_t macToNumber(const Mac &mac);

// A key as hexadecimal digits: 26 for a 128-bit key (all 13 bytes), else 10.
QString keyText(const WepKey &key, bool wide);
// Byte j is the pair of characters 2j, 2j + 1 read as one hexadecimal number;
// a pair that reaches beyond the text or does not convert gives 0.
WepKey keyFromHex(const QString &text);

// n bytes of Latin-1: a character beyond the text or above 255 gives 0.
void putLatin1(const QString &text, std::uint8_t *out, int n);
// The first character of text that Latin-1 cannot hold (a whole character,
// also one beyond the 16-bit range), or an empty text when it has none.
QString firstNonLatin1(const QString &text);
template <std::size_t N> std::array<std::uint8_t, N> latin1Bytes(const QString &text)
{
    std::array<std::uint8_t, N> out{};
    putLatin1(text, out.data(), int(N));
    return out;
}

// The bytes of a name field up to its first zero, all 32 at most.
QString nameText(const NameBytes &name);
// The first `length` bytes of a password, ten at most.
QString countedText(const CountedText &password);
// The length (its low eight bits) and the first ten characters.
CountedText countedFromText(const QString &text);

// The word ANY in any mix of letter case and nothing else: the ESSID that
// means "any network".
bool isAnyEssid(const QString &text);

struct RestartTime
{
    int hours;
    int minutes;
    int seconds;
};
RestartTime splitSeconds(std::uint32_t seconds);
std::uint32_t joinSeconds(int hours, int minutes, int seconds);

// True when the network lines name at least one wireless device (Wlan0,
// Wlap0, Wlan1, Wlap1) and at least one wired one (Eth0, Nat0, Etc0, Eth1,
// Nat1, Etc1).
bool hasWiredAndWireless(const std::array<NetLine, configimage::NetLineCount> &lines);

// The device codes a device lacks: Eth1, Nat1 and Etc1 without a second
// Ethernet port, Wlan1 and Wlap1 without a second card.
std::vector<int> missingDeviceCodes(bool hasEth1, bool hasWlan1);

// Twelve upper-case hexadecimal digits of six serial bytes.
QString serialDigits(const std::uint8_t *serial);
// Byte k is the digit at 2k times 16 plus the digit at 2k + 1; a missing or
// invalid digit counts 0.
std::array<std::uint8_t, configimage::SerialSize> serialFromText(const QString &text);

// The `NewPasswordBlock`: byte 0 the password's length, bytes 1..15 its first
// fifteen Latin-1 codes (0 past its end or above 255), each combined by XOR
// with a serial byte (s0 for byte 0, then s1, s2, ... s5, s0, ...) and the
// addend added. The same password and serial always give the same block.
PasswordBlock makePasswordBlock(const QString &password, const QString &serialText);
