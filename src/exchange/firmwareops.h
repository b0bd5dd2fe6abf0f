#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdint>

#include "exchange/firmwarefile.h"
#include "exchange/outcome.h"

class DeviceLink;

namespace exch
{
// The firmware login on FirmwarePort: a LoginRequest; only a real
// LoginChallenge from the device goes on to the FirmwareLogin, which carries
// the digest and the file's model, version and length bytes. A challenge
// where the verdict is due answers some LoginRequest, never the digest: it
// is passed over. The login runs in tolerant mode whatever the exchange
// before it left. Outcomes:
//   Done          the device takes the firmware (data: its answer)
//   WrongPassword the digest did not match
//   Blocked       data: the 16-byte key code (answered to either request)
//   Refused       data: the device's FirmwareRefused answer; empty when the
//                 LoginRequest was answered by something other than a
//                 challenge, so no digest was sent
//   NoReply       nothing within the waits (no digest sent when the
//                 LoginRequest went unanswered)
//   NotDevice     the link's destination is no single device: nothing sent
Outcome firmwareLogin(DeviceLink &link, const FirmwareFile &file, const QString &password);

// True for the device's answer that this firmware is not for it: 1, 0, 3, 0x76.
bool isFirmwareRefused(const QByteArray &reply);

// The 1029-byte FirmwarePacket k: 2, 0, 1, k mod 256, 0x17, then the 1024
// payload bytes of packet k.
QByteArray firmwarePacket(const FirmwareFile &file, int k);

// What one pump tick ended with.
enum class PumpStep
{
    Advanced,      // packet k acknowledged with code 5: the next one goes
    NoAck,         // no acknowledgement of the packet in flight: it goes again
    Complete,      // code 0x49: the upload is complete, the device restarts
    WrongFirmware, // code 0x76: the firmware is not for this device
    Blocked,       // code 0x17: the device is blocked
    CrcError,      // code 0x62
    Unconfirmed,   // every packet acknowledged with 5, none with 0x49
    TimedOut,      // the 51st tick in a row without an acknowledgement of the packet in flight
    Waiting,       // nothing sent: late answers to the packet before may still come
};

// True for the steps after which the pump sends nothing more.
bool pumpEnded(PumpStep step);

// The packet pump of an accepted upload, one packet in flight. Each tick
// drops whatever waits, sends packet k and takes the device's answers for up
// to AckWindowMs after the send; it advances on an acknowledgement with
// code 5. What waits before the send answers an earlier packet (a repeated
// or late acknowledgement), so it never counts for packet k.
//
// Devices differ in the acknowledgement's index byte: some echo k mod 256,
// some always send 0. An acknowledgement naming the packet in flight counts
// at once, and one naming it proves a device that echoes (index 0 proves
// nothing). Until the device has shown which kind it is, one naming another
// packet counts only when the packet's window has passed without a better
// one, and only when it cannot be a late answer to a copy of the packet
// before that is still unanswered. From then on, a device that echoes is
// held to it: only the answer naming the packet in flight advances.
//
// A device that does not echo is taken at its word, so nothing late may be
// about when a packet goes: after a packet that went out more than once,
// the next one waits (Waiting ticks, nothing sent) until every copy was
// answered or the quiet time has passed since the last copy; the answers
// that come meanwhile are dropped. The quiet time grows with the longest
// acknowledgement delay seen.
//
// The pump runs by its own rule whatever ran on the link before: its reads
// never give up at a miss; only SilentLimit + 1 ticks in a row without an
// acknowledgement of the packet in flight end it (Waiting ticks are none of
// them). Packets past the payload are never sent.
class FirmwarePump
{
public:
    static constexpr int AckWindowMs = 200;
    static constexpr std::uint16_t SilentLimit = 50;
    // The quiet time: twice the longest acknowledgement delay seen, no less
    // than QuietFloorMs (past the window, and the tick after it) and no more
    // than QuietCapMs.
    static constexpr int QuietFloorMs = 500;
    static constexpr int QuietCapMs = 3000;

    explicit FirmwarePump(const FirmwareFile &file = FirmwareFile()) : m_file(file) {}

    // Starts from packet 0; the link's miss count cleared, its reads tolerant.
    void start(DeviceLink &link);
    PumpStep tick(DeviceLink &link);

    int packetIndex() const { return m_index; }
    int packetCount() const { return m_file.packetCount(); }
    std::uint16_t silentTicks() const { return m_silentTicks; }
    enum class IndexByte
    {
        Unknown,
        Echoed,   // the device echoes the packet index
        NotEchoed // it puts something else there (0)
    };
    IndexByte indexByte() const { return m_indexByte; }
    const FirmwareFile &file() const { return m_file; }
    // The longest acknowledgement delay seen so far and the quiet time it gives.
    int longestDelayMs() const { return m_longestDelayMs; }
    int quietMs() const;

private:
    // The copies of one packet sent and the acknowledgements taken as
    // their answers.
    struct Copies
    {
        int sent = 0;
        int answered = 0;
        qint64 lastSentAt = 0; // on the pump's clock

        bool unanswered() const { return answered < sent; }
    };

    PumpStep advance();
    qint64 now() const;
    void noteDelay(const Copies &copies);
    // An acknowledgement that may be the late answer to a copy of the packet
    // before: counted as one.
    bool answersPrevious(std::uint8_t index);
    // Reads what waits and counts the acknowledgements among it as answers.
    void absorbWaiting(DeviceLink &link);
    // True while the packet in flight must not go yet.
    bool quiet(DeviceLink &link);

    FirmwareFile m_file;
    int m_index = 0;
    std::uint16_t m_silentTicks = 0;
    IndexByte m_indexByte = IndexByte::Unknown;
    QElapsedTimer m_clock;
    Copies m_current;  // the packet in flight
    Copies m_previous; // the packet before it
    int m_longestDelayMs = 0;
};
} // namespace exch
