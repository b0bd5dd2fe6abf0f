/*
 * Formats, compares, decodes and encodes the DeviceInfo reply. Decoding reads every field through
 * a bounds check that gives zero past the datagram's end, so a short reply still fills each field.
 * Encoding writes the same offsets into a zero-filled request that always reaches the channel
 * byte.
 */
#include "link/deviceinfo.h"

#include <algorithm>

#include "link/addresstext.h"
#include "link/devicepacket.h"

QString DeviceInfo::firmwareDotted() const
{
    return QStringLiteral("%1.%2.%3").arg(firmware[0]).arg(firmware[1]).arg(firmware[2]);
}

QString DeviceInfo::firmwareDigits() const
{
    QString text;
    for (std::uint8_t n : firmware)
        text += QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return text;
}

QString DeviceInfo::serialText() const
{
    return hexText(serial.data(), SerialSize);
}

bool DeviceInfo::operator==(const DeviceInfo &other) const
{
    return address == other.address && snr == other.snr && serial == other.serial && firmware == other.firmware &&
           name == other.name && channel == other.channel;
}

bool decodeDeviceInfo(const unsigned char *data, qsizetype size, DeviceInfo *out)
{
    if (!data || !packet::isMessage(data, size, packet::DeviceInfo))
        return false;
    // Every fixed field reads through this check, so a datagram only three bytes long still
    // decodes, with all of its fields zero.
    const auto at = [&](qsizetype i) -> std::uint8_t {
        return i < size ? data[i] : 0;
    };
    DeviceInfo info;
    unsigned char address[4];
    for (int i = 0; i < 4; ++i)
        address[i] = at(DeviceInfo::AddressOffset + i);
    info.address = BytesToIP(address);
    info.snr = at(DeviceInfo::SnrOffset);
    for (int i = 0; i < DeviceInfo::SerialSize; ++i)
        info.serial[size_t(i)] = at(DeviceInfo::SerialOffset + i);
    for (int i = 0; i < 3; ++i)
        info.firmware[size_t(i)] = at(DeviceInfo::FirmwareOffset + i);
    // Name bytes actually received after offset 18: a 30-byte datagram has 12, and one shorter
    // than 18 bytes has none.
    const qsizetype present = std::max<qsizetype>(0, size - DeviceInfo::NameOffset);
    // A length byte of 20 in a 30-byte datagram yields 12 characters, so the raw read below never
    // passes the datagram's end.
    const qsizetype nameLength = std::min<qsizetype>(at(DeviceInfo::NameLengthOffset), present);
    info.name = QString::fromLatin1(reinterpret_cast<const char *>(data) + DeviceInfo::NameOffset, nameLength);
    info.channel = at(DeviceInfo::ChannelOffset);
    *out = info;
    return true;
}

QByteArray encodeDeviceInfo(const DeviceInfo &info, int length)
{
    // At least 51 bytes, so the channel byte at offset 50 fits even when a caller asks for less.
    QByteArray d = packet::makeRequest(packet::DeviceInfo, std::max(length, DeviceInfo::ChannelOffset + 1));
    auto *p = reinterpret_cast<unsigned char *>(d.data());
    IPtoBytes(info.address, p + DeviceInfo::AddressOffset);
    p[DeviceInfo::SnrOffset] = info.snr;
    std::copy(info.serial.cbegin(), info.serial.cend(), p + DeviceInfo::SerialOffset);
    std::copy(info.firmware.cbegin(), info.firmware.cend(), p + DeviceInfo::FirmwareOffset);
    // A 40-character name is cut to 32, ending at offset 49 just before the channel byte, which is
    // written last.
    const int n = int(std::min<qsizetype>(info.name.size(), DeviceInfo::MaxEncodedName));
    p[DeviceInfo::NameLengthOffset] = static_cast<unsigned char>(n);
    for (int i = 0; i < n; ++i)
        p[DeviceInfo::NameOffset + i] = latin1Code(info.name.at(i));
    p[DeviceInfo::ChannelOffset] = info.channel;
    return d;
}
