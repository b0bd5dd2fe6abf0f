#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "exchange/outcome.h"

class DeviceLink;

namespace exch
{
// The device's two logs; the value is the first page's sub-code, the second
// page's is that plus 128.
enum class DeviceLog : std::uint8_t
{
    Success = 11,
    Error = 12,
};

// How a log download ended.
struct LogDownload
{
    //   Done          the first page came (pages below): the viewer opens; also
    //                 when the device sent it at once in place of the challenge
    //                 (no digest then, so no second page is asked for: see
    //                 firstPageOnly)
    //   WrongPassword the device refused the digest
    //   Blocked       data: the 16-byte key code
    //   Refused       the log request was answered by neither a LogChallenge nor
    //                 the log's first page, or the page request by no page
    //                 (data: the datagram): no viewer
    //   NoReply       nothing came (when link.socketFailed(), the socket itself failed),
    //                 or a first page cut too short to hold its entries (data: that datagram)
    //   NotDevice     the destination is no single device; nothing was sent
    Outcome outcome;
    // Each as large as the link's reads (4096 for the editor, 2048 for the
    // monitor window), zero-filled behind the datagram: a page codec can
    // read its 21 entries from byte 4 without looking past the end.
    QByteArray firstPage;
    QByteArray secondPage; // zero unless the log holds more than 21 entries and the page came
    int count = 0;         // entries: byte 3 of the first page, at most 42
    // The second page was asked for and did not come, or came cut too short
    // to hold its entries: tell the user (the no-reply text) and still show
    // the first page's entries.
    bool secondPageMissing = false;
    // The log holds more than 21 entries, but its first page came at once,
    // without a challenge: there was no digest to ask the second one with.
    // Tell the user that only the first page could be read.
    bool firstPageOnly = false;
};

// Where the editor's and the monitor window's downloads differ beyond their
// links (datagram length and read size): the wait after each send and the
// receive's further reads.
struct LogWaits
{
    int sendWait;
    int retries;
    int retryWait;
};

// The download on MonitorPort: LogRequest; only a real LogChallenge from the
// device goes on; the first-page request with the digest; the second-page
// request with the same digest when the count is above 21. A first page in
// place of the challenge is shown as it is.
LogDownload downloadLog(DeviceLink &link, const QString &password, DeviceLog log, const LogWaits &waits);

// From the configuration editor ("Error Log", "Success Log" of its Security
// page), on its link (DeviceLink::forEditor): 500 ms after each send, one
// more read after up to 800 ms.
LogDownload editorDownloadLog(DeviceLink &link, const QString &password, DeviceLog log);

// From the monitor window, on its own link (DeviceLink::forMonitor): 200 ms
// after each send, then up to 5 (error log) or 3 (success log) more reads,
// each after up to 100 ms.
LogDownload monitorDownloadLog(DeviceLink &link, const QString &password, DeviceLog log);
} // namespace exch
