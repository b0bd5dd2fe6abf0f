#include "deviceimages.h"

#include "emulatorbytes.h"

namespace emu
{

namespace
{

void putText(QByteArray &image, int lengthOffset, int area, const QByteArray &text)
{
    const int n = qMin<int>(text.size(), area);
    image[lengthOffset] = static_cast<char>(n);
    for (int i = 0; i < n; ++i)
        image[lengthOffset + 1 + i] = text.at(i);
}

void putIp(QByteArray &image, int offset, quint8 a, quint8 b, quint8 c, quint8 d)
{
    image[offset] = static_cast<char>(a);
    image[offset + 1] = static_cast<char>(b);
    image[offset + 2] = static_cast<char>(c);
    image[offset + 3] = static_cast<char>(d);
}

} // namespace

DeviceFacts factsFor(const QHostAddress &address)
{
    const quint32 ip = address.toIPv4Address();
    DeviceFacts facts;
    facts.address = QHostAddress(ip);
    facts.serial = QByteArray::fromHex("544152") + QByteArray(1, '\0');
    facts.serial.append(static_cast<char>((ip >> 8) & 0xFF));
    facts.serial.append(static_cast<char>(ip & 0xFF));
    facts.firmware = QByteArray::fromHex("010203");
    facts.channel = 6;
    return facts;
}

quint8 passThroughByte(int offset)
{
    return static_cast<quint8>((offset * 7 + 3) & 0xFF);
}

void applyOwnedBytes(QByteArray &image, const DeviceFacts &facts)
{
    image[822] = facts.hasEth1 ? 1 : 0;
    image[846] = facts.hasWlan1 ? 1 : 0;
    for (int i = 0; i < 6; ++i)
        image[945 + i] = facts.serial.at(i);
    for (int i = 0; i < 3; ++i)
        image[951 + i] = facts.firmware.at(i);
}

QByteArray factoryImage(const DeviceFacts &facts)
{
    QByteArray image(ImageSize, '\0');
    // Network line 1: the device's own address on Eth0; line 2: the
    // access-point side on Wlap0. Lines 3..13 unused (device None).
    writeAddress(image, 0, facts.address);
    putIp(image, 4, 255, 255, 255, 0);
    image[12] = 2;
    putIp(image, 13, 192, 168, 10, 1);
    putIp(image, 17, 255, 255, 255, 0);
    image[25] = 3;
    // Firewall: port filter and MAC filter off, other traffic permitted.
    image[182] = 1;
    image[280] = 1;
    image[382] = 1;
    // Eth0 DHCP range on the access-point subnet, server off.
    putIp(image, 384, 192, 168, 10, 100);
    putIp(image, 388, 192, 168, 10, 200);
    putIp(image, 392, 192, 168, 10, 1);
    putIp(image, 396, 255, 255, 255, 0);
    // Wireless MAC derived from the serial, "From WLAN card".
    image[453] = 0x02;
    for (int i = 0; i < 5; ++i)
        image[454 + i] = facts.serial.at(1 + i);
    image[460] = 1; // short preamble
    image[461] = 2; // PRISM
    image[462] = 2; // access point
    putText(image, 463, 32, QByteArrayLiteral("Tarv"));
    putText(image, 496, 32, QByteArrayLiteral("tarvnet"));
    image[529] = static_cast<char>(facts.channel >= 1 && facts.channel <= 13 ? facts.channel : 6);
    image[530] = 5;    // TX rate Auto
    image[531] = 0x03; // basic 1 and 2 Mb/s
    image[532] = 0x0F; // supported 1..11 Mb/s
    image[534] = 10;   // TX power dB
    writeBe16(image, 535, 2347);
    writeBe16(image, 537, 2346);
    image[539] = 1;             // AP density Low
    image[540] = 3;             // RX antenna Diversity
    image[541] = 3;             // TX antenna Diversity
    image[545] = 1;             // WEP key 1
    writeBe16(image, 735, 100); // beacon interval
    image[737] = 30;            // maximum stations
    writeBe16(image, 738, 1);   // DTIM
    image[754] = 10;            // ping interval
    image[755] = 5;             // ping error level 50 %
    image[850] = 3;             // bad logins before a trap
    image[890] = 50;            // switch-off temperature
    for (int k = 0; k < 5; ++k) {
        image[892 + 9 * k + 1] = 6;  // TCP
        image[892 + 9 * k + 8] = 11; // ETH0
    }
    for (int i = 1098; i < ImageSize; ++i)
        image[i] = static_cast<char>(passThroughByte(i));
    applyOwnedBytes(image, facts);
    return image;
}

QByteArray monitorRecord(const DeviceFacts &facts, quint32 uptime, quint32 sample)
{
    QByteArray r(MonitorRecordSize, '\0');
    // Radio values move a little from sample to sample; the first sample
    // has quality 30 dB, signal -60 dBm and noise -92 dBm.
    static const int wobble[6] = {0, 2, 3, 1, -1, -2};
    const int w = wobble[(sample + 5) % 6];
    r[0] = 0; // radio values present
    r[1] = 4; // Infrastructure
    r[2] = static_cast<char>(30 + w);
    r[3] = static_cast<char>(60 - w);
    r[4] = static_cast<char>(92 + w / 2);
    for (int i = 0; i < 6; ++i)
        r[5 + i] = facts.serial.at(i);
    for (int i = 0; i < 3; ++i)
        r[11 + i] = facts.firmware.at(i);
    // 14..105: packet and byte counters that grow with time and per sample.
    for (int k = 0; k < 23; ++k) {
        const int offset = 14 + 4 * k;
        if (offset == 78)
            continue;
        writeBe32(r, offset, static_cast<quint32>(1000 * (k + 1) + uptime * (k + 3) + sample * (k + 1)));
    }
    writeBe32(r, 78, uptime);
    r[106] = 2; // DHCP stations
    r[107] = 1; // Ethernet connected
    const quint8 ap[6] = {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    for (int i = 0; i < 6; ++i)
        r[108 + i] = static_cast<char>(ap[i]);
    // Station 1.
    r[114] = 1;
    const quint8 sta[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    for (int i = 0; i < 6; ++i)
        r[115 + i] = static_cast<char>(sta[i]);
    writeBe32(r, 121, uptime / 2);
    r[125] = 25;
    r[474] = 4; // 11 Mbps
    putText(r, 475, 32, QByteArrayLiteral("tarvnet"));
    // ARP entry 1.
    r[508] = 1;
    putIp(r, 509, 192, 168, 10, 100);
    for (int i = 0; i < 6; ++i)
        r[513 + i] = static_cast<char>(sta[i]);
    r[838] = 2;  // -20..50 degrees
    r[839] = 35; // board temperature
    writeBe32(r, 840, uptime);
    r[844] = 0;
    r[845] = facts.hasEth1 ? 0 : 2;
    writeBe32(r, 846, sample);
    r[850] = 13;
    // 860..863 stay 0: the tool writes the device address there.
    return r;
}

} // namespace emu
