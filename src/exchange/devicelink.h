#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "link/addresstext.h"
#include "link/devicepacket.h"

class DeviceSocket;
class QTimerEvent;

namespace exch
{
class DigestRecord;
// The packet timers a window runs while an exchange goes on: each slot has
// one job, and its ticks come back through DeviceLink::packetTick.
enum class PacketSlot : int
{
    None = -1,
    ConfigReply = 3,      // a late configuration reply, every 100 ms
    NewAddressRescan = 4, // the search after a change of address, once after 800 ms
    FirmwarePump = 5,     // one firmware packet every 100 ms
    DefaultsRescan = 6,   // the search after defaults, once after 3000 ms
};
constexpr int PacketSlotCount = 8;

// Strict: the next failed read gives up at once. Tolerant: a failed read
// gives up only once missCount has passed MissLimit.
enum class ReceiveMode
{
    Tolerant,
    Strict
};
constexpr std::uint16_t MissLimit = 50;

// How long after a login step that got no answer in time the answer may
// still come (past the longest delay seen from devices on a busy link). The
// link holds the step's port for that long itself (DeviceLink's hold for
// late answers).
constexpr int LateAnswerMs = 2000;

// The step of a login that the exchange is at. An answer that belongs to
// another step (a verdict of an earlier login while a challenge is awaited,
// a challenge after the digest went) cannot answer this one: the reads pass
// it over within their wait.
enum class LoginStep
{
    None,      // every datagram is a candidate
    Challenge, // a LoginRequest or LogRequest went: verdicts and log pages are passed over
    Verdict,   // the digest went: challenges are passed over
};
} // namespace exch

// What one window needs to talk to one device: the socket, where datagrams
// go, how long they are, the reads with their waits and the no-reply rule,
// the miss count and the packet timers.
//
// A read takes only what the destination sent, and never from another of
// its service ports than the one the link's last request went to: the answer
// to a request sent to another port of the device (another exchange's, maybe
// late) is no answer to this one. Other source ports are the device's own
// choice and are taken.
//
// The link never shows anything. When the no-reply rule gives up it stops
// its own packet timers and emits gaveUp(report); the window stops its other
// timers and, when report is true, tells the user. Packet timer ticks arrive
// as packetTick(slot); the window decides what each one does.
class DeviceLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int BufferSize = 2048;

    // sendLength: bytes of every datagram sent (padded with zeros or cut);
    // readSize: the largest datagram a read takes whole.
    explicit DeviceLink(QObject *parent = nullptr, int sendLength = packet::MainLength,
                        int readSize = packet::MainReadSize);
    ~DeviceLink() override;

    // The configuration editor's link: 1200-byte datagrams, 4096-byte reads.
    static DeviceLink *forEditor(QObject *parent);
    // The monitor window's link for its log downloads: 1472-byte datagrams, 2048-byte reads.
    static DeviceLink *forMonitor(QObject *parent);

    // The port the link's socket is bound to (0 before it is).
    quint16 localPort() const;
    // Datagrams waiting on the socket and not yet read.
    int pendingCount() const;
    // The socket itself has failed: nothing can be read. The code is the
    // socket layer's (QAbstractSocket::SocketError), -1 while none.
    bool socketFailed() const;
    int socketError() const;
    // A fresh socket: datagrams still waiting on the old one are dropped with it.
    void renewSocket();

    std::uint32_t destination() const { return m_destination; }
    void setDestination(std::uint32_t address) { m_destination = address; }
    bool destinationIsDevice() const { return isDeviceAddress(m_destination); }

    int sendLength() const { return m_sendLength; }
    void setSendLength(int length) { m_sendLength = length; }
    int readSize() const { return m_readSize; }

    // The record of wrong digests that every login over this link feeds and
    // asks (digestrecord.h). A link starts with one of its own; the window
    // that lends a link a device hands it the window's record.
    exch::DigestRecord &digests() const { return *m_digests; }
    const std::shared_ptr<exch::DigestRecord> &digestRecord() const { return m_digests; }
    void shareDigestRecord(std::shared_ptr<exch::DigestRecord> record);

    // An exchange's hold on the link, in the manner of QSignalBlocker. The
    // read mode, the miss count, the repeat filter, the login step and the
    // answer to another step passed over belong to the exchange that opened
    // the scope: it opens tolerant, with no misses, no repeat filter, no step
    // and nothing passed over, every read of the link inside it follows
    // them, and when it closes the link is as it was before it opened. So no
    // exchange leaves a strict mode or a miss count to whatever runs next.
    // (The hold for late answers and the record of wrong digests are the
    // link's own: they outlast every exchange.)
    class Scope
    {
    public:
        explicit Scope(DeviceLink &link);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

        DeviceLink &link() const { return m_link; }
        // From here on in this exchange, a read that finds nothing gives up at once.
        void beStrict();
        // The login step the next reads answer.
        void awaitStep(exch::LoginStep step);
        // From now until the scope closes, a datagram byte for byte equal to
        // `datagram` is a repetition of an answer already taken and every
        // read drops it as if it had not come.
        void skipRepeatsOf(const QByteArray &datagram);

    private:
        DeviceLink &m_link;
        exch::ReceiveMode m_mode;
        std::uint16_t m_missCount;
        QByteArray m_repeat;
        exch::LoginStep m_step;
        QByteArray m_passedOver;
    };

    // The rule of the exchange that holds the link now (outside every scope:
    // tolerant, no misses).
    exch::ReceiveMode mode() const { return m_mode; }
    bool strict() const { return m_mode == exch::ReceiveMode::Strict; }
    std::uint16_t missCount() const { return m_missCount; }

    // Cleared by every successful read; the configuration read's late path
    // keeps the data of the datagram it took here (from byte 3 on).
    const QByteArray &lastReply() const { return m_lastReply; }
    void keepLateReply(const QByteArray &reply);
    void clearLastReply();

    // The hold for late answers: for LateAnswerMs after a login step's
    // request (to its port) ended without its own answer, that answer may
    // still come. A login that would ask that port again starts only after
    // that: its answer could not be told from theirs (a stale challenge
    // makes a digest the device refuses). The link marks the hold itself, in
    // holdForLateAnswers, when a login step (Scope::awaitStep) ends without
    // its answer: its last read finds nothing (receiveLast, receiveOrRetry,
    // endLoginStep), or an answer to another step is taken in its place
    // (takePassedOver); and when the exchange says the answer it took may
    // not be its own (answerMayBeStale). Reads outside a login step never
    // hold a port.
    //
    // May a login start on this port now? How long until no late answer
    // from that port is due any more (0: none is, the login may start).
    int lateAnswersLeftMs(std::uint16_t port) const;
    // The login step took an answer that may be an earlier request's (the
    // exchange cannot tell it from its own): its own may still come.
    void answerMayBeStale();

    // Sends the first sendLength bytes of request (zero-padded) to the
    // destination. Returns the bytes sent, or -1 when the send failed; a
    // failed send fails that send only.
    qint64 sendRaw(const QByteArray &request, std::uint16_t port);
    // The same to another address (the search and the change of address are
    // the only senders to the broadcast address).
    qint64 sendTo(const QByteArray &request, std::uint32_t address, std::uint16_t port);

    // Sends request as it is, whatever the send length: the search's and the
    // on-line check's InfoRequests have lengths of their own.
    qint64 sendWhole(const QByteArray &request, std::uint32_t address, std::uint16_t port);
    // The search's request to 255.255.255.255 out of every link that can
    // broadcast (see broadcastLinks), so that no route is needed and the
    // devices behind every link hear it; the ordinary way when there is no
    // such link or no copy went out. Returns the number of interface-bound
    // copies sent.
    int broadcastOnEveryLink(const QByteArray &request, std::uint16_t port);
    // sendWhole out of one link (an interface index), whatever the routing
    // table says; 0 sends the ordinary way.
    qint64 sendWholeVia(const QByteArray &request, std::uint32_t address, std::uint16_t port, int interfaceIndex);
    // Why the last send that failed did so ("Network is unreachable").
    QString lastSendError() const;

    // Sends to the destination, waits up to 200 ms for an answer (nothing is
    // read) and starts the slot's 100 ms packet timer when one is named.
    bool SendPacket(const QByteArray &request, std::uint16_t port, exch::PacketSlot slot = exch::PacketSlot::None);

    // Waits up to ms for a datagram from the destination (or from anyone
    // when the destination is the broadcast address) that a read would
    // take: what the read rule drops is dropped here too and the wait goes
    // on, so a copy or a scrap never ends a wait before the real answer.
    bool wait(int ms);

    // Reads one datagram from the destination into out, whole (up to
    // readSize bytes). False when none is waiting (a datagram shorter than a
    // frame header counts as none); then the no-reply rule applies: in strict
    // mode missCount becomes 51; past MissLimit the link gives up (packet
    // timers stopped, tolerant mode, gaveUp(report) emitted).
    bool ReceivePacket(QByteArray *out, bool report);

    // ReceivePacket as the last read of a login step: when it finds nothing
    // but the step's reads passed over an answer to another step (see
    // takePassedOver), that answer is the reply and the no-reply rule does
    // not apply: the device is there and answering. When it finds nothing
    // at all, the step's port is held for late answers (after the no-reply
    // rule has run).
    bool receiveLast(QByteArray *out, bool report);

    // ReceivePacket; when it found nothing: strict mode, a wait of
    // retryWait ms and receiveLast. The retry every exchange makes.
    bool receiveOrRetry(QByteArray *out, bool firstReport, int retryWait, bool retryReport);

    // The end of a login step whose reads (readDatagram, the exchange's own
    // waits) found nothing: the answer to another step passed over, if any,
    // into out (true), else false. Either way the step's own answer has not
    // come and may still: its port is held for late answers.
    bool endLoginStep(QByteArray *out);

    // One whole datagram from the destination, if one is waiting, without
    // the no-reply rule: missCount, the mode and lastReply stay as they are.
    // For the packet-timer handlers and the windows that have no such rule.
    bool readDatagram(QByteArray *out);
    // The interface (its index) the datagram of the last successful read
    // came in on: the link that device answers on. 0 when unknown.
    int lastSenderInterface() const { return m_lastInterface; }

    // The editor's and the monitor window's receive: one read and, while
    // nothing came, up to `retries` more, each after a wait of up to
    // retryWait ms. No rule, no message: false tells the caller to report.
    bool receiveWithRetries(QByteArray *out, int retries, int retryWait);

    // Drops every datagram waiting now. An exchange calls it before it sends
    // its login or recovery request (the editor's and the log downloads'
    // before every request): nothing that arrived before a request can
    // answer it, and an answer of an earlier exchange left waiting (sent
    // twice, or too late) would be taken for the new one: a stale challenge
    // makes a wrong digest, which the device counts towards blocking itself.
    void discardPending();

    // Packet timers. Starting a running slot restarts it.
    void startPacketTimer(exch::PacketSlot slot, int ms = 100);
    void stopPacketTimer(exch::PacketSlot slot);
    void StopPacketTimers();
    bool packetTimerRunning(exch::PacketSlot slot) const;

signals:
    void packetTick(exch::PacketSlot slot);
    // The no-reply rule gave up: stop every timer; tell the user when report.
    void gaveUp(bool report);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    enum class Skip
    {
        None,      // a reply
        Scrap,     // shorter than a frame header, or a copy of an answer taken
        OtherStep, // an answer to another step of a login
    };
    QByteArray padded(const QByteArray &request) const;
    // The read rule, besides the socket's sender check: a datagram shorter
    // than a frame header is no reply, nor is a copy of an answer taken, nor
    // an answer to another step of a login.
    Skip skipOf(const char *data, qint64 size) const;
    // Keeps the first answer to another step that a challenge step passes over.
    void notePassedOver(const char *data, qint64 size);
    bool receive(QByteArray *out, bool report, bool last);
    // While a challenge is awaited, the reads pass over verdicts and log
    // pages (answers to an earlier login) so that the challenge wins when it
    // comes; the first of them is kept. Once the step's reads have found
    // nothing else, this hands it over (false when there is none): the
    // exchange acts on it as on a first answer that is no challenge. The
    // step's own answer has not come and may still: its port is held.
    bool takePassedOver(QByteArray *out);
    // The one place that holds a port for late answers: the port of the
    // last request, for LateAnswerMs, while a login step is awaited (an
    // exchange outside one asks for nothing a login could mistake).
    void holdForLateAnswers();
    void noteRequestPort(std::uint16_t port) { m_replyPort = port; }

    DeviceSocket *m_socket = nullptr;
    std::uint32_t m_destination = 0;
    int m_sendLength;
    int m_readSize;
    exch::ReceiveMode m_mode = exch::ReceiveMode::Tolerant;
    std::uint16_t m_missCount = 0;
    QByteArray m_repeat;
    exch::LoginStep m_step = exch::LoginStep::None;
    QByteArray m_passedOver;
    // The port of the last request: answers from the device's other
    // service ports do not count.
    std::uint16_t m_replyPort = 0;
    QByteArray m_readBuffer;
    QByteArray m_lastReply;
    int m_lastInterface = 0;
    // Per port of the login step that went unanswered: until when
    // (QDeadlineTimer's clock, ms). Written by holdForLateAnswers only.
    std::map<std::uint16_t, qint64> m_lateAnswersUntil;
    std::array<int, exch::PacketSlotCount> m_packetTimers{};
    std::shared_ptr<exch::DigestRecord> m_digests;
};
