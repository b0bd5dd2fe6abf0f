// The search's reading of a DeviceInfo reply.
#include "fuzzsupport.h"

#include "link/deviceinfo.h"
#include "link/devicepacket.h"

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    DeviceInfo info;
    // A refused reply promises nothing; only a decoded one is checked.
    if (!decodeDeviceInfo(data, qsizetype(size), &info))
        return;
    // The name can be at most 255 characters and never longer than the datagram it came from.
    fuzzCheck(info.name.size() <= 255 && info.name.size() <= qsizetype(size), "the name stays inside the datagram");
    fuzzCheck(info.firmwareDotted().size() <= 11 && info.firmwareDigits().size() <= 9, "firmware texts stay short");
    fuzzCheck(info.serialText().size() == 12, "the serial text has 12 digits");
    // What the tool would send back as a device says the same.
    if (info.name.size() <= DeviceInfo::MaxEncodedName) {
        DeviceInfo again;
        fuzzCheck(decodeDeviceInfo(encodeDeviceInfo(info), &again) && again == info, "decode(encode(x)) == x");
    }
}

QList<QByteArray> tarvFuzzSeeds()
{
    DeviceInfo info;
    info.address = 0xC0A80114; // 192.168.1.20
    info.snr = 40;
    info.serial = {0x54, 0x41, 0x52, 0x00, 0x01, 0x14};
    info.firmware = {1, 2, 3};
    info.name = QStringLiteral("Tarv 192.168.1.20");
    info.channel = 6;
    QList<QByteArray> seeds{encodeDeviceInfo(info), encodeDeviceInfo(info, 51)};
    // The longest name that still encodes whole, then a cut of that reply at 30 bytes and a bare
    // three-byte header.
    info.name = QString(DeviceInfo::MaxEncodedName, QLatin1Char('N'));
    seeds << encodeDeviceInfo(info) << encodeDeviceInfo(info).left(30);
    seeds << packet::makeRequest(packet::DeviceInfo, 3);
    return seeds;
}
