#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <deque>

class QUdpSocket;

// One window's datagram socket towards the devices.
//
// Every read names the address the exchange is talking to: a datagram from
// any other sender is no reply and is dropped, and the wait goes on within
// its time limit. Only an exchange addressed to the limited broadcast
// (255.255.255.255) takes datagrams from any sender.
class DeviceSocket : public QObject
{
    Q_OBJECT
public:
    static constexpr std::uint32_t Broadcast = 0xFFFFFFFFu;

    explicit DeviceSocket(QObject *parent = nullptr);
    ~DeviceSocket() override;

    // True after a real socket failure (not the temporary "nothing to read").
    bool hasError() const { return m_failed; }

    // Sends len bytes to address:port; returns the bytes sent or -1.
    qint64 send(const char *data, qint64 len, std::uint32_t address, std::uint16_t port);
    qint64 send(const QByteArray &data, std::uint32_t address, std::uint16_t port)
    {
        return send(data.constData(), data.size(), address, port);
    }

    // Waits up to ms milliseconds until a datagram from `from` is waiting.
    bool waitForDatagram(int ms, std::uint32_t from);

    // Reads one waiting datagram from `from` into buf (at most max bytes,
    // the rest of a longer datagram is lost); -1 when none is waiting.
    qint64 read(char *buf, qint64 max, std::uint32_t from);

    // Drops every waiting datagram.
    void discardPending();

    QUdpSocket *socket() const { return m_socket; }
    std::uint16_t localPort() const;

private:
    struct Datagram
    {
        std::uint32_t sender;
        QByteArray bytes;
    };
    void drainSocket();
    bool popAcceptable(std::uint32_t from, Datagram *out);

    QUdpSocket *m_socket = nullptr;
    std::deque<Datagram> m_queue;
    bool m_failed = false;
};
