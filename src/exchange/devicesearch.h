#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

#include "link/devicepacket.h"

class DeviceLink;

namespace exch
{
constexpr int SearchRows = 20;

// The two phases of a search: the broadcast, then the remembered addresses.
// The firmware text differs between them ("1.2.3" and "010203").
enum class SearchPhase
{
    Broadcast,
    Table
};

// One row of the device table, as the device's DeviceInfo describes it.
struct DeviceRow
{
    std::uint32_t ip = 0; // 0: an empty row
    QString adapter;
    QString address;
    QString firmware;
    QString snr;
    QString channel;
    QString serialText; // bytes 8..13
    int link = 0;       // the interface the device's answer came in on; 0: unknown

    bool empty() const { return ip == 0; }
};

// Reads a DeviceInfo. False for any other datagram, for a DeviceInfo cut
// before the end of its address (bytes 3..6), and for one whose address is
// no single device's (the broadcast address, 0.x.x.x, multicast): such a
// device is never listed, so nothing protected can be sent there by
// selecting it. Other bytes past the end of a short reply read as zero, and
// the name stops at the end of the datagram.
bool readDeviceInfo(const QByteArray &reply, SearchPhase phase, DeviceRow *row);

// The serial-number text a DeviceInfo carries (bytes 8..13); a DeviceInfo
// shorter than DeviceInfoSerialEnd bytes does not carry all of it.
constexpr int DeviceInfoSerialEnd = 14;
QString deviceInfoSerial(const QByteArray &reply);

// QueryIP: an InfoRequest of 1200 bytes to one address, a read, a wait of
// up to 200 ms and, when the read found nothing, a wait of up to 300 ms and
// a second read. True when a DeviceInfo from that address came back (then
// out holds it whole, up to 2048 bytes). Counts no miss, reports nothing.
bool queryDevice(DeviceLink &link, std::uint32_t address, std::uint16_t port, QByteArray *out);

// Told of the search's progress, so that a window can show it. Called
// between waits; nothing here may start another exchange on the link.
class SearchProgress
{
public:
    virtual ~SearchProgress() = default;
    // The broadcast phase starts right after its request went out, before
    // its first wait; the table phase after the broadcast phase.
    virtual void phaseStarted(SearchPhase phase, int steps) = 0;
    virtual void stepDone(int step, int steps) = 0;
};

struct SearchOptions
{
    std::uint16_t port = packet::DevicePort;
    // Sent whole in place of the broadcast InfoRequest when not empty (the
    // developer's debug settings).
    QByteArray request;
    // The remembered addresses, asked one by one; 0 is an empty entry.
    std::array<std::uint32_t, SearchRows> table{};
};

struct SearchResult
{
    std::array<DeviceRow, SearchRows> rows;
    int listed = 0;               // devices listed (a row overwritten counts again)
    std::uint32_t lastListed = 0; // the address of the last device listed
};

// The device search: a broadcast InfoRequest, a wait of up to 1000 ms and
// 20 read passes that take any sender; then one queryDevice per remembered
// address. A reply whose first 100 bytes repeat the one taken just before
// is dropped; from the 20th device on, each overwrites the last row.
SearchResult searchDevices(DeviceLink &link, const SearchOptions &options, SearchProgress *progress = nullptr);
} // namespace exch
