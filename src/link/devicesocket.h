#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>

class QUdpSocket;

// One window's datagram socket towards the devices.
//
// Every read names the address the exchange is talking to, and the port its
// request went to: a datagram from any other sender, or from another of the
// device's three service ports (the answer to another exchange), is no reply
// and is dropped (read and not kept), and the wait goes on within its time
// limit. From any other source port of the device it is taken: a device may
// answer from a port that is not the one asked. Only an exchange addressed
// to the limited broadcast (255.255.255.255) takes datagrams from any sender.
//
// Whatever arrives, no wait or read lasts longer than its limit and at most
// QueueLimit datagrams are held: a flood is read through, never stored.
class DeviceSocket : public QObject
{
    Q_OBJECT
public:
    static constexpr std::uint32_t Broadcast = 0xFFFFFFFFu;
    // Datagrams from the awaited sender held between a wait and its reads.
    static constexpr int QueueLimit = 16;
    // How long a read may spend passing over other senders' datagrams.
    static constexpr int ReadBudgetMs = 20;

    explicit DeviceSocket(QObject *parent = nullptr);
    ~DeviceSocket() override;

    // True after a real failure of the socket itself: not the temporary
    // "nothing to read", and not a send that failed (that fails the send only).
    bool hasError() const { return m_failed; }
    // The socket layer's code of that failure (QAbstractSocket::SocketError), -1 while none.
    int errorCode() const { return m_errorCode; }

    // Sends len bytes to address:port; returns the bytes sent or -1.
    qint64 send(const char *data, qint64 len, std::uint32_t address, std::uint16_t port);
    qint64 send(const QByteArray &data, std::uint32_t address, std::uint16_t port)
    {
        return send(data.constData(), data.size(), address, port);
    }
    // The same out of one network interface (its index), whatever the
    // routing table says: the limited broadcast needs no route then.
    qint64 sendVia(const QByteArray &data, std::uint32_t address, std::uint16_t port, int interfaceIndex);
    // Why the last send that failed did so, in the system's words
    // ("Network is unreachable"); empty while no send has failed.
    QString lastSendError() const { return m_lastSendError; }

    // Any port of the sender (the broadcast's answers, or before a request went).
    static constexpr std::uint16_t AnyPort = 0;

    // Waits up to ms milliseconds until a datagram from `from` (from its port
    // fromPort or a port that is no service port, unless AnyPort) is waiting.
    bool waitForDatagram(int ms, std::uint32_t from, std::uint16_t fromPort = AnyPort);

    // Reads one waiting datagram from `from` (as the wait takes it) into buf
    // (at most max bytes, the rest of a longer datagram is lost); -1 when
    // none is waiting.
    qint64 read(char *buf, qint64 max, std::uint32_t from, std::uint16_t fromPort = AnyPort);
    // The network interface (its index) the datagram of the last read came
    // in on; 0 when the system did not say, or before any read.
    int lastInterface() const { return m_lastInterface; }

    // The datagram from `from` that the next read returns, left where it is;
    // null when none is held (after a wait that found one, there is one).
    const QByteArray *peek(std::uint32_t from, std::uint16_t fromPort = AnyPort);

    // Drops the datagrams waiting now (a flood for at most ReadBudgetMs).
    void discardPending();

    // Datagrams held for later reads; never more than QueueLimit.
    int queuedCount() const { return int(m_queue.size()); }

    std::uint16_t localPort() const;

private:
    struct Datagram
    {
        std::uint32_t sender;
        std::uint16_t senderPort;
        QByteArray bytes;
        int interfaceIndex;
    };
    // Moves waiting datagrams out of the socket until one from `from` is
    // held, none is waiting, or the deadline has passed.
    void pull(std::uint32_t from, std::uint16_t fromPort, const QDeadlineTimer &deadline);
    bool popAcceptable(std::uint32_t from, std::uint16_t fromPort, Datagram *out);
    // Keeps why a send failed; called right after it, while errno still tells.
    void noteSendFailure(qint64 sent);

    QUdpSocket *m_socket = nullptr;
    std::deque<Datagram> m_queue;
    QByteArray m_scratch;
    bool m_failed = false;
    int m_errorCode = -1;
    bool m_sending = false;
    int m_lastInterface = 0;
    QString m_lastSendError;
};
