// The data blocks an emulated device sends: its factory configuration image
// and its live monitor record.
#pragma once

#include <QByteArray>
#include <QHostAddress>

namespace emu
{

constexpr int ImageSize = 1200;
constexpr int MonitorRecordSize = 1200;

// One entry of a device log: seconds (0 marks an empty entry) and up to 64
// Latin-1 bytes of text.
struct LogEntry
{
    quint32 seconds = 0;
    QByteArray text;
};

struct DeviceFacts
{
    QHostAddress address;
    QByteArray serial;   // 6 bytes
    QByteArray firmware; // 3 bytes a, b, c
    quint8 channel = 6;
    bool hasEth1 = false;
    bool hasWlan1 = false;
};

// What an emulated device at `address` starts with: serial number
// 54 41 52 00 and the address's last two octets, firmware 1.2.3, channel 6,
// one port of each kind.
DeviceFacts factsFor(const QHostAddress &address);

// The factory image: a consistent configuration inside the editor's ranges,
// the device-owned bytes set from `facts`, and a checkable pattern in the
// bytes the editor passes through unread (1098..1199).
QByteArray factoryImage(const DeviceFacts &facts);
// Pattern byte of the pass-through area: (offset * 7 + 3) mod 256.
quint8 passThroughByte(int offset);
// Writes the device-owned bytes (serial, firmware, hasEth1, hasWlan1).
void applyOwnedBytes(QByteArray &image, const DeviceFacts &facts);

// One monitor record. `uptime` seconds since the device started and
// `sample` (the record's serial number since start-up) make the counters and
// the clock grow between samples.
QByteArray monitorRecord(const DeviceFacts &facts, quint32 uptime, quint32 sample);

} // namespace emu
