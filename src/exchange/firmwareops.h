#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <optional>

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
    Advanced,        // packet k acknowledged with code 5: the next one goes
    NoAck,           // no acknowledgement of the packet in flight: it goes again
    Complete,        // code 0x49: the upload is complete, the device restarts
    WrongFirmware,   // code 0x76: the firmware is not for this device
    Blocked,         // code 0x17: the device is blocked
    CrcError,        // code 0x62
    Unconfirmed,     // every packet went, but no 0x49 came: the last one was acknowledged
                     // with 5, or its answer never came within the silent ticks
    TimedOut,        // the 51st tick in a row without an acknowledgement of the packet in flight
    Waiting,         // nothing sent: late answers to the packet before may still come
    CompleteInDoubt, // code 0x49, but a packet may have been taken on an answer to the one before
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
// some always send 0. An answer naming a packet of 1 or more proves a device
// that echoes, whenever it comes; from then on only the answer naming the
// packet in flight counts, and nothing is held.
//
// The answers of a device not known to echo cannot be told apart: one counts
// for packet k only once nothing of packet k - 1 can still come. So packet k
// goes (again) only after packet k - 1 has settled (Waiting ticks, nothing
// sent meanwhile): the hold runs from the later of that packet's last copy
// and its last answer read, and lasts by what the pump has seen of the
// device (Timing):
//   Prompt   every copy answered once, in its window: no hold;
//   Late     an answer went missing or came late: the quiet time;
//   Erratic  an answer came again (more answers than copies), or more than
//            half the quiet time after its packet's last copy: QuietCapMs.
// An undecided device's first copy of packet 1 goes at once, since its
// answer may name 1; its answers naming 0 count for packet 1 only after the
// quiet time while all was prompt, and after QuietCapMs otherwise: an
// echoing device's late answer taken for packet 1 would skip that packet.
//
// The quiet time is the longest acknowledgement delay seen, each late one
// taken from the earliest copy it may answer (one taken in a copy's window,
// from that copy), and never less than AnswerWaitMs, the longest delay the
// pump allows an answer at all (no more than QuietCapMs).
//
// No rule is exact for such a device: an answer later than the hold is taken
// for the next packet. A packet taken with less than QuietCapMs of hold stays
// unproven until an answer names it; a repeat, or an answer of the packet
// before that comes after its hold would have ended, puts every unproven
// packet in doubt, and the device's "complete" then ends the upload as
// CompleteInDoubt.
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

    // Starts from packet 0 on the pump's own clock.
    void start();
    PumpStep tick(DeviceLink &link);

    int packetIndex() const { return m_index; }
    int packetCount() const { return m_file.packetCount(); }
    const FirmwareFile &file() const { return m_file; }

private:
    // What the pump knows of the device's index byte.
    enum class IndexByte
    {
        Undecided,
        Echoed, // the device echoes the packet index
        Zero    // it puts 0 there
    };

    // What it has seen of the timing of the answers; it only grows.
    enum class Timing
    {
        Prompt,
        Late,
        Erratic
    };

    // The copies of one packet sent and the acknowledgements taken as
    // their answers.
    struct Copies
    {
        QList<qint64> sentAt; // on the pump's clock
        int answered = 0;
        qint64 lastAnswerAt = 0;

        int sent() const { return int(sentAt.size()); }
        bool unanswered() const { return answered < sent(); }
        qint64 lastSentAt() const { return sentAt.isEmpty() ? 0 : sentAt.last(); }
        // The hold after the packet runs from here.
        qint64 settledFrom() const { return std::max(lastSentAt(), lastAnswerAt); }
    };

    qint64 now() const;
    // The quiet time the acknowledgement delays seen so far give.
    int quietMs() const;
    void learn(Timing timing);
    // How long after the packet before settled answers to it may still come.
    int holdMs() const;
    bool previousSettled() const;
    // True when a copy of the packet in flight may go now.
    bool mayGo() const;

    // Takes one datagram: the step it ends the tick with, or none when it
    // was passed over (then counted for the copies it may answer).
    std::optional<PumpStep> receive(const QByteArray &datagram);
    std::optional<PumpStep> receiveNamed(std::uint8_t index);
    std::optional<PumpStep> receiveUnnamed();
    // Counts an answer for `copies`, with its delay from `sentAt`.
    void noteAnswer(Copies &copies, qint64 sentAt);
    // An answer passed over: its delay from the earliest copy it may answer.
    void notePassedOver(Copies &copies);
    PumpStep advance();

    // Takes what waits, until `until` at the latest.
    std::optional<PumpStep> receiveWaiting(DeviceLink &link, qint64 until);
    // What waits, then the hold for up to one window: Waiting while it lasts,
    // none when the packet may go.
    std::optional<PumpStep> beforeSend(DeviceLink &link);
    // Sends the packet in flight and takes the answers of its window.
    std::optional<PumpStep> sendAndReceive(DeviceLink &link);

    FirmwareFile m_file;
    int m_index = 0;
    std::uint16_t m_silentTicks = 0;
    IndexByte m_indexByte = IndexByte::Undecided;
    Timing m_timing = Timing::Prompt;
    QElapsedTimer m_clock;
    Copies m_current;  // the packet in flight
    Copies m_previous; // the packet before it
    int m_longestDelayMs = 0;
    // Packets taken with less than the cap of hold, and no answer naming
    // them since; those of them that a later answer put in doubt.
    std::bitset<firmware::MaxPackets> m_unproven;
    std::bitset<firmware::MaxPackets> m_doubted;
};
} // namespace exch
