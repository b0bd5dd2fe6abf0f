/*
 * Converts between the text a configuration page shows and the record's fixed-size byte fields:
 * addresses, MAC addresses, WEP keys, Latin-1 names, counted passwords, restart times, device
 * codes, serial digits and the password block. Each function stands alone and keeps no state. Most
 * readers stop quietly at the end of the text or turn an unreadable piece into 0; only ipFromText
 * and macFromText report failure.
 */
#include "config/core/configfields.h"

#include <algorithm>

#include "link/addresstext.h"

using namespace configimage;

QString ipText(const Ip &ip)
{
    return addressText(ip.data());
}

bool ipFromText(const QString &text, Ip &ip)
{
    return parseIp(text, ip.data());
}

std::uint32_t ipValue(const Ip &ip)
{
    return BytesToIP(ip.data());
}

QString macText(const Mac &mac)
{
    return hexText(mac.data(), int(mac.size()));
}

bool macFromText(const QString &text, Mac &mac)
{
    bool ok = false;
    // Text beyond 64 bits of hex fails here. Text that fits but has more than twelve digits keeps
    // only its low twelve, so "1000000000001" stores 00 00 00 00 00 01.
    const qulonglong value = text.toULongLong(&ok, 16);
    if (!ok)
        return false;
    // Byte i takes bits 47 - 8i down to 40 - 8i, so byte 0 is the most significant of the 48.
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<std::uint8_t>(value >> (40 - 8 * i));
    return true;
}

std::uint64_t macToNumber(const Mac &mac)
{
    std::uint64_t value = 0;
    // Shifting in each byte in array order mirrors macFromText's layout: a MAC parsed from "1A"
    // gives 0x1A.
    for (std::uint8_t byte : mac)
        value = value << 8 | byte;
    return value;
}

QString keyText(const WepKey &key, bool wide)
{
    return hexText(key.data(), wide ? KeySize : 5);
}

WepKey keyFromHex(const QString &text)
{
    WepKey key{};
    // Each pair is read on its own, so the descending order changes nothing. An odd last character
    // is ignored: "ABC" gives key[0] = 0xAB and key[1] = 0.
    for (int j = KeySize - 1; j >= 0; --j) {
        if (2 * j + 2 > text.size())
            continue;
        bool ok = false;
        const ushort value = text.mid(2 * j, 2).toUShort(&ok, 16);
        key[j] = ok ? static_cast<std::uint8_t>(value) : 0;
    }
    return key;
}

void putLatin1(const QString &text, std::uint8_t *out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = i < text.size() ? latin1Code(text.at(i)) : 0;
}

QString firstNonLatin1(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() <= 0xFF)
            continue;
        // A high surrogate followed by a low one is returned as the pair, so the caller sees the
        // whole character; a lone surrogate is returned alone.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        return text.mid(i, pair ? 2 : 1);
    }
    return QString();
}

QString nameText(const NameBytes &name)
{
    // When there is no zero byte, find returns end and all bytes are taken.
    const auto end = std::find(name.begin(), name.end(), std::uint8_t(0));
    return QString::fromLatin1(reinterpret_cast<const char *>(name.data()), int(end - name.begin()));
}

QString countedText(const CountedText &password)
{
    // length can exceed the characters actually stored (see countedFromText), so it is capped at
    // PasswordSize.
    const int n = std::min<int>(password.length, PasswordSize);
    return QString::fromLatin1(reinterpret_cast<const char *>(password.text.data()), n);
}

CountedText countedFromText(const QString &text)
{
    CountedText password;
    // Only the low 8 bits of the length are kept, so 300 characters store 44, while only the first
    // PasswordSize characters are kept.
    password.length = static_cast<std::uint8_t>(text.size());
    putLatin1(text, password.text.data(), PasswordSize);
    return password;
}

bool isAnyEssid(const QString &text)
{
    static const char lower[] = "any";
    if (text.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        const ushort c = text.at(i).unicode();
        // lower[i] - 'a' + 'A' is the upper-case letter, so each position accepts either case on
        // its own.
        if (c != ushort(lower[i]) && c != ushort(lower[i] - 'a' + 'A'))
            return false;
    }
    return true;
}

RestartTime splitSeconds(std::uint32_t seconds)
{
    // For example, 3725 seconds gives 1 hour, 2 minutes and 5 seconds; joinSeconds turns them back
    // into 3725.
    return {int(seconds / 3600), int(seconds % 3600 / 60), int(seconds % 60)};
}

std::uint32_t joinSeconds(int hours, int minutes, int seconds)
{
    // There is no range check: minutes or seconds of 60 or more simply add on, and the sum wraps
    // in 32 bits.
    return std::uint32_t(hours) * 3600 + std::uint32_t(minutes) * 60 + std::uint32_t(seconds);
}

bool hasWiredAndWireless(const std::array<NetLine, NetLineCount> &lines)
{
    bool wireless = false;
    bool wired = false;
    for (const NetLine &line : lines) {
        switch (line.device) {
        case Wlan0:
        case Wlap0:
        case Wlan1:
        case Wlap1:
            wireless = true;
            break;
        case Eth0:
        case Nat0:
        case Etc0:
        case Eth1:
        case Nat1:
        case Etc1:
            wired = true;
            break;
        // Any other code counts as neither wired nor wireless.
        default:
            break;
        }
    }
    return wireless && wired;
}

std::vector<int> missingDeviceCodes(bool hasEth1, bool hasWlan1)
{
    std::vector<int> codes;
    // Codes come out in ascending order; when both the second port and the second card are
    // present, the list is empty.
    for (int code = 0; code < DeviceCodeCount; ++code) {
        const bool secondPort = code == Eth1 || code == Nat1 || code == Etc1;
        const bool secondCard = code == Wlan1 || code == Wlap1;
        if ((secondPort && !hasEth1) || (secondCard && !hasWlan1))
            codes.push_back(code);
    }
    return codes;
}

QString serialDigits(const std::uint8_t *serial)
{
    return hexText(serial, SerialSize);
}

std::array<std::uint8_t, SerialSize> serialFromText(const QString &text)
{
    const auto digit = [&text](int pos) {
        if (pos >= text.size())
            return 0;
        bool ok = false;
        // Each character is read alone, so "1G" gives 0x10, the invalid G counting 0.
        const int value = QString(text.at(pos)).toInt(&ok, 16);
        return ok ? value : 0;
    };
    std::array<std::uint8_t, SerialSize> serial{};
    for (int k = 0; k < SerialSize; ++k)
        serial[k] = static_cast<std::uint8_t>(digit(2 * k) * 16 + digit(2 * k + 1));
    return serial;
}

PasswordBlock makePasswordBlock(const QString &password, const QString &serialText)
{
    const std::array<std::uint8_t, SerialSize> s = serialFromText(serialText);
    PasswordBlock block{};
    // The length byte keeps the low 8 bits of the full length, even though only PasswordBlockSize
    // - 1 characters are encoded.
    const auto length = static_cast<std::uint8_t>(password.size());
    block[0] = static_cast<std::uint8_t>((length ^ s[0]) + PasswordBlockAddend);
    for (int i = 1; i < PasswordBlockSize; ++i) {
        const std::uint8_t c = i - 1 < password.size() ? latin1Code(password.at(i - 1)) : 0;
        // Byte i pairs character i - 1 with serial byte i % SerialSize, and the addition wraps in
        // 8 bits.
        block[i] = static_cast<std::uint8_t>((c ^ s[i % SerialSize]) + PasswordBlockAddend);
    }
    return block;
}
