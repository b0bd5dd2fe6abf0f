#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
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
// reads what waits, sends packet k and takes the device's answers for up to
// AckWindowMs after the send; it advances on an acknowledgement with code 5
// that answers packet k. Every answer it reads, in the window, before a send
// or while it holds, has its code read: 0x49 is the device's "complete" and
// the refusals end the upload, whenever they come; only code 5 may be passed
// over as a late or repeated copy.
//
// Devices differ in the acknowledgement's index byte: some echo k mod 256,
// some always send 0. One naming a packet of 1 or more proves a device that
// echoes; from then on only the answer naming the packet in flight counts.
// Until then the pump takes the device for one that does not echo, whose
// answers cannot be told apart: an acknowledgement counts for the packet in
// flight only when no answer to a copy of an earlier packet, nor a repeat of
// one, can still come. So before packet k goes, and before an undecided
// device's acknowledgement naming 0 counts for packet 1, the pump holds
// (Waiting ticks, nothing sent) until every copy of packet k - 1 was answered
// or the quiet time has passed since its last copy. Once an answer went
// missing, came late or came more often than copies were sent, "every copy
// answered" proves nothing (a repeat may have stood in for a lost answer,
// and losses hide repeats): from then on the hold lasts the whole quiet time
// after every packet.
//
// The quiet time is the longest acknowledgement delay seen, each delay taken
// from the earliest copy it may answer, and never less than AnswerWaitMs, the
// longest delay the pump allows an answer at all (no more than QuietCapMs).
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
    static constexpr int AnswerWaitMs = 1000;
    static constexpr int QuietCapMs = 3000;

    explicit FirmwarePump(const FirmwareFile &file = FirmwareFile()) : m_file(file) {}

    // Starts from packet 0 on the pump's own clock; the link is left as it
    // is, since the pump's reads follow no miss rule.
    void start(DeviceLink &link);
    PumpStep tick(DeviceLink &link);

    int packetIndex() const { return m_index; }
    int packetCount() const { return m_file.packetCount(); }
    const FirmwareFile &file() const { return m_file; }
    // The longest acknowledgement delay seen so far and the quiet time it gives.
    int longestDelayMs() const { return m_longestDelayMs; }
    int quietMs() const;

private:
    enum class IndexByte
    {
        Unknown,
        Echoed,   // the device echoes the packet index
        NotEchoed // it puts something else there (0)
    };

    // The copies of one packet sent and the acknowledgements taken as
    // their answers.
    struct Copies
    {
        QList<qint64> sentAt; // on the pump's clock
        int answered = 0;

        int sent() const { return int(sentAt.size()); }
        bool unanswered() const { return answered < sent(); }
        qint64 lastSentAt() const { return sentAt.isEmpty() ? 0 : sentAt.last(); }
    };

    // What one answer read meant.
    enum class Answer
    {
        Passed, // passed over (another datagram, an earlier packet's answer)
        Taken,  // the packet in flight was acknowledged
        Ended,  // a code that ends the upload
    };

    PumpStep advance();
    qint64 now() const;
    // Counts an answer for `copies`, with its delay from the earliest copy
    // it may answer.
    void noteAnswer(Copies &copies);
    // True while an answer to a copy of the packet before, or a repeat of
    // one, may still come.
    // `evenAnswered`: also when every copy was answered (one of those
    // answers may have been a repeat of an earlier one).
    bool earlierMayCome(bool evenAnswered) const;
    // True while the packet in flight must not go (again) yet.
    bool mustHold() const;
    // Reads one datagram's meaning; *end is set when it ends the upload.
    Answer read(const QByteArray &reply, PumpStep *end);
    // Reads what waits, each answer by its code.
    Answer absorbWaiting(DeviceLink &link, PumpStep *end);
    // Holds for up to one window while the packet in flight must not go
    // (or not go again) yet; Waiting while the hold lasts.
    Answer hold(DeviceLink &link, PumpStep *end, bool *holding);

    FirmwareFile m_file;
    int m_index = 0;
    std::uint16_t m_silentTicks = 0;
    IndexByte m_indexByte = IndexByte::Unknown;
    // An answer went missing, came late or was repeated.
    bool m_irregular = false;
    QElapsedTimer m_clock;
    Copies m_current;  // the packet in flight
    Copies m_previous; // the packet before it
    int m_longestDelayMs = 0;
};
} // namespace exch
