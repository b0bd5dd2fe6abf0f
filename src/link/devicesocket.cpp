#include "link/devicesocket.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QUdpSocket>

#include <cstring>
#include <sys/socket.h>

namespace
{
// Broadcast must be allowed explicitly on a datagram socket; Qt does it as
// well on Linux, but the tool should not depend on that.
void allowBroadcast(qintptr fd)
{
    if (fd < 0)
        return;
    int on = 1;
    ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

bool accepts(std::uint32_t from, std::uint32_t sender)
{
    return from == DeviceSocket::Broadcast || from == sender;
}
} // namespace

DeviceSocket::DeviceSocket(QObject *parent) : QObject(parent), m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // "Nothing to read" and a wait that ran out are no failures of the socket.
        if (e != QAbstractSocket::TemporaryError && e != QAbstractSocket::SocketTimeoutError)
            m_failed = true;
    });
    // Bound at once so that waits really wait (an unbound socket returns at once).
    if (!m_socket->bind(QHostAddress::AnyIPv4, 0))
        m_failed = true;
    allowBroadcast(m_socket->socketDescriptor());
}

DeviceSocket::~DeviceSocket() = default;

std::uint16_t DeviceSocket::localPort() const
{
    return m_socket->localPort();
}

qint64 DeviceSocket::send(const char *data, qint64 len, std::uint32_t address, std::uint16_t port)
{
    return m_socket->writeDatagram(data, len, QHostAddress(address), port);
}

void DeviceSocket::drainSocket()
{
    while (m_socket->hasPendingDatagrams()) {
        qint64 size = m_socket->pendingDatagramSize();
        if (size < 0)
            size = 0;
        QByteArray bytes(size, '\0');
        QHostAddress sender;
        const qint64 n = m_socket->readDatagram(bytes.data(), size, &sender);
        if (n < 0) {
            // A datagram waits but cannot be read: the socket has failed.
            m_failed = true;
            break;
        }
        bytes.truncate(n);
        bool ok = false;
        const std::uint32_t v4 = sender.toIPv4Address(&ok);
        m_queue.push_back({ok ? v4 : 0u, bytes});
    }
}

bool DeviceSocket::popAcceptable(std::uint32_t from, Datagram *out)
{
    while (!m_queue.empty()) {
        Datagram d = std::move(m_queue.front());
        m_queue.pop_front();
        if (accepts(from, d.sender)) {
            if (out)
                *out = std::move(d);
            else
                m_queue.push_front(std::move(d));
            return true;
        }
        // A datagram from anyone else is not an answer to this exchange.
    }
    return false;
}

bool DeviceSocket::waitForDatagram(int ms, std::uint32_t from)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        drainSocket();
        if (popAcceptable(from, nullptr))
            return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || m_failed)
            return false;
        m_socket->waitForReadyRead(int(left));
    }
}

qint64 DeviceSocket::read(char *buf, qint64 max, std::uint32_t from)
{
    drainSocket();
    Datagram d;
    if (!popAcceptable(from, &d))
        return -1;
    const qint64 n = qMin<qint64>(d.bytes.size(), max);
    if (n > 0)
        std::memcpy(buf, d.bytes.constData(), size_t(n));
    return n;
}

void DeviceSocket::discardPending()
{
    drainSocket();
    m_queue.clear();
}
