#include "exchange/devicesearch.h"

#include <QDeadlineTimer>
#include <QSet>

#include <algorithm>
#include <cstring>

#include "exchange/devicelink.h"
#include "link/addresstext.h"
#include "link/deviceinfo.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"

namespace exch
{
namespace
{
constexpr int RepeatBytes = 100;
constexpr int Passes = 20;
constexpr int FirstWaitMs = 1000;
// A broadcast pass: a read, a wait for the next datagram and, when the read
// found nothing, a longer wait and a second read.
constexpr int PassWaitMs = 100;
constexpr int RetryWaitMs = 200;
constexpr int AddressEnd = DeviceInfo::AddressOffset + 4;

// One read, a wait of firstWait ms, and when the read found nothing a wait
// of secondWait ms and a second read: the reads of both phases, by the
// link's read rule.
bool readTwice(DeviceLink &link, QByteArray *reply, int firstWait, int secondWait)
{
    if (link.socketFailed())
        return false;
    bool got = link.readDatagram(reply);
    link.wait(firstWait);
    if (!got) {
        link.wait(secondWait);
        got = link.readDatagram(reply);
    }
    return got;
}
} // namespace

QString deviceInfoSerial(const QByteArray &reply)
{
    DeviceInfo info;
    return decodeDeviceInfo(reply, &info) ? info.serialText() : QString();
}

bool readDeviceInfo(const QByteArray &reply, SearchPhase phase, DeviceRow *row)
{
    DeviceInfo info;
    // A reply cut inside the address would list the device under an address
    // it does not have.
    if (reply.size() < AddressEnd || !decodeDeviceInfo(reply, &info) || !isDeviceAddress(info.address))
        return false;

    DeviceRow r;
    r.ip = info.address;
    r.address = addressText(info.address);
    r.serialText = info.serialText();
    r.firmware = phase == SearchPhase::Broadcast ? info.firmwareDotted() : info.firmwareDigits();
    r.adapter = info.name;
    r.snr = QStringLiteral("%1 of 92 dB").arg(int(info.snr));
    r.channel = QString::number(info.channel);
    if (row)
        *row = r;
    return true;
}

bool queryDevice(DeviceLink &link, std::uint32_t address, std::uint16_t port, QByteArray *out)
{
    link.setDestination(address);
    link.sendWhole(packet::makeRequest(packet::InfoRequest, packet::TableQueryLength), address, port);
    QByteArray reply;
    if (!readTwice(link, &reply, 200, 300) || !packet::isMessage(reply, packet::DeviceInfo))
        return false;
    if (out)
        *out = reply;
    return true;
}

SearchResult searchDevices(DeviceLink &link, const SearchOptions &options, SearchProgress *progress)
{
    SearchResult result;
    int row = 0;
    // The reply taken last, to drop an immediate repetition.
    QByteArray last(RepeatBytes, '\0');
    int misses = 0;
    const auto forgetLast = [&last] {
        std::fill(last.begin(), last.begin() + RepeatBytes, '\0');
    };

    // When the request went out of several links, a device that hears it on
    // two of them answers twice, not always one answer right after the
    // other: a reply equal to one already taken in this phase is dropped.
    bool severalLinks = false;
    QSet<QByteArray> heard;

    // A reply is listed unless it repeats the one taken just before.
    // `via` is the interface the reply came in on.
    const auto take = [&](const QByteArray &reply, SearchPhase phase, int via) {
        QByteArray key = reply.left(RepeatBytes);
        key.append(QByteArray(RepeatBytes - key.size(), '\0'));
        bool repeated = std::memcmp(key.constData(), last.constData(), RepeatBytes) == 0;
        if (severalLinks && phase == SearchPhase::Broadcast) {
            repeated = repeated || heard.contains(key);
            heard.insert(key);
        }
        if (!repeated)
            std::memcpy(last.data(), key.constData(), RepeatBytes);
        misses = 0;
        DeviceRow device;
        if (!repeated && readDeviceInfo(reply, phase, &device)) {
            device.link = via;
            result.rows[std::size_t(row)] = device;
            result.lastListed = device.ip;
            ++result.listed;
            row = std::min(row + 1, SearchRows - 1);
        }
    };
    const auto miss = [&misses] {
        return ++misses;
    };

    // Each search judges repetitions afresh.
    forgetLast();
    link.setDestination(DeviceSocket::Broadcast);
    link.setSendLength(packet::MainLength);
    const QByteArray request =
        options.request.isEmpty() ? packet::makeRequest(packet::InfoRequest, packet::MainLength) : options.request;
    severalLinks = link.broadcastOnEveryLink(request, options.port) > 1;
    if (progress)
        progress->phaseStarted(SearchPhase::Broadcast, Passes);
    link.wait(FirstWaitMs);

    // Broadcast phase: any device may answer, and so may anything else on
    // the segment. A datagram that is no DeviceInfo is passed over while its
    // pass has time left, and the pass reads on: junk neither uses up the
    // passes before a device's answer nor makes the phase outlast them.
    QByteArray datagram;
    for (int r = 0; r < Passes; ++r) {
        const QDeadlineTimer passEnd(PassWaitMs + RetryWaitMs);
        bool got = readTwice(link, &datagram, PassWaitMs, RetryWaitMs);
        while (got && !packet::isMessage(datagram, packet::DeviceInfo) && !passEnd.hasExpired()) {
            const int left = int(passEnd.remainingTime());
            got = readTwice(link, &datagram, qMin(PassWaitMs, left), qMax(left - PassWaitMs, 0));
        }
        if (!got) {
            if (miss() > 19)
                break;
        } else {
            take(datagram, SearchPhase::Broadcast, link.lastSenderInterface());
        }
        if (progress)
            progress->stepDone(r, Passes);
    }

    if (progress)
        progress->phaseStarted(SearchPhase::Table, Passes);
    misses = 0;
    forgetLast();

    // Table phase: every remembered address, whatever the broadcast found.
    for (int i = 0; i < SearchRows; ++i) {
        const std::uint32_t entry = options.table[std::size_t(i)];
        QByteArray reply;
        if (entry == 0 || !queryDevice(link, entry, options.port, &reply))
            miss();
        else
            take(reply, SearchPhase::Table, link.lastSenderInterface());
        if (progress)
            progress->stepDone(i, Passes);
    }
    return result;
}
} // namespace exch
