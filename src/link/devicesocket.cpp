#include "link/devicesocket.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "link/devicepacket.h"

namespace
{
// Every datagram is read whole.
using packet::MaxDatagram;

// Broadcast must be allowed explicitly on a datagram socket; Qt does it as
// well on Linux, but the tool should not depend on that.
void allowBroadcast(qintptr fd)
{
    if (fd < 0)
        return;
    int on = 1;
    ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

// Every datagram read says which interface it came in on (the link a
// device answered on). Qt asks for it as well; again, not relied on.
void askForArrivalInterface(qintptr fd)
{
    if (fd < 0)
        return;
    int on = 1;
    ::setsockopt(static_cast<int>(fd), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
}

// Waits until the descriptor is readable or ms have passed. Qt's own wait is
// not used: a wait that runs out after a failed send reports that send's
// error, and Qt then closes the socket (the next send would silently bind a
// new one on another port, where no late answer arrives).
void waitReadable(qintptr fd, int ms)
{
    if (fd < 0)
        return;
    pollfd p{};
    p.fd = static_cast<int>(fd);
    p.events = POLLIN;
    const QDeadlineTimer deadline(qMax(ms, 0));
    for (;;) {
        const int n = ::poll(&p, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
        if (n >= 0 || errno != EINTR || deadline.hasExpired())
            return;
    }
}

bool servicePort(std::uint16_t port)
{
    return port == packet::DevicePort || port == packet::MonitorPort || port == packet::FirmwarePort;
}

// From the awaited address, any source port will do but another of the
// device's service ports: what comes from there answers another exchange's
// request. A device may answer from a port of its own choosing.
bool accepts(std::uint32_t from, std::uint16_t fromPort, std::uint32_t sender, std::uint16_t senderPort)
{
    if (from == DeviceSocket::Broadcast)
        return true;
    return from == sender && (fromPort == DeviceSocket::AnyPort || fromPort == senderPort || !servicePort(senderPort));
}
} // namespace

DeviceSocket::DeviceSocket(QObject *parent)
    : QObject(parent), m_socket(new QUdpSocket(this)), m_scratch(MaxDatagram, '\0')
{
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A send that fails (no route to one address, say) fails that send
        // only; "nothing to read" and a wait that ran out are no failures.
        if (m_sending || e == QAbstractSocket::TemporaryError || e == QAbstractSocket::SocketTimeoutError)
            return;
        m_failed = true;
        m_errorCode = int(e);
    });
    // Bound at once so that waits really wait (an unbound socket returns at once).
    if (!m_socket->bind(QHostAddress::AnyIPv4, 0)) {
        m_failed = true;
        m_errorCode = int(m_socket->error());
    }
    allowBroadcast(m_socket->socketDescriptor());
    askForArrivalInterface(m_socket->socketDescriptor());
}

DeviceSocket::~DeviceSocket() = default;

std::uint16_t DeviceSocket::localPort() const
{
    return m_socket->localPort();
}

qint64 DeviceSocket::send(const char *data, qint64 len, std::uint32_t address, std::uint16_t port)
{
    m_sending = true;
    errno = 0;
    const qint64 sent = m_socket->writeDatagram(data, len, QHostAddress(address), port);
    noteSendFailure(sent);
    m_sending = false;
    return sent;
}

qint64 DeviceSocket::sendVia(const QByteArray &data, std::uint32_t address, std::uint16_t port, int interfaceIndex)
{
    QNetworkDatagram datagram(data, QHostAddress(address), port);
    datagram.setInterfaceIndex(uint(interfaceIndex));
    m_sending = true;
    errno = 0;
    const qint64 sent = m_socket->writeDatagram(datagram);
    noteSendFailure(sent);
    m_sending = false;
    return sent;
}

void DeviceSocket::noteSendFailure(qint64 sent)
{
    if (sent >= 0)
        return;
    // The system's reason ("Network is unreachable") says more than the
    // socket layer's one text for every failed send.
    const int code = errno;
    m_lastSendError = code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : m_socket->errorString();
}

void DeviceSocket::pull(std::uint32_t from, std::uint16_t fromPort, const QDeadlineTimer &deadline)
{
    while (!m_failed && int(m_queue.size()) < QueueLimit && m_socket->hasPendingDatagrams()) {
        // One read per datagram, large enough for any datagram whole; it
        // carries the sender and the interface the datagram came in on.
        const QNetworkDatagram datagram = m_socket->receiveDatagram(m_scratch.size());
        if (!datagram.isValid())
            return;
        bool ok = false;
        const std::uint32_t v4 = datagram.senderAddress().toIPv4Address(&ok);
        const auto port = std::uint16_t(datagram.senderPort());
        if (ok && accepts(from, fromPort, v4, port)) {
            // A copy of its own size: the read's buffer keeps room for the largest.
            const QByteArray bytes = datagram.data();
            m_queue.push_back({v4, port, QByteArray(bytes.constData(), bytes.size()), int(datagram.interfaceIndex())});
            return;
        }
        // Anyone else's datagram is no answer to this exchange, nor is one
        // from another service port of the device (the answer, maybe late,
        // to a request of another exchange): it is dropped here, and a flood
        // of them ends the pull at the deadline.
        if (deadline.hasExpired())
            return;
    }
}

bool DeviceSocket::popAcceptable(std::uint32_t from, std::uint16_t fromPort, Datagram *out)
{
    while (!m_queue.empty()) {
        if (accepts(from, fromPort, m_queue.front().sender, m_queue.front().senderPort)) {
            if (out) {
                *out = std::move(m_queue.front());
                m_queue.pop_front();
            }
            return true;
        }
        // Held for an earlier exchange with another device or port: not an answer now.
        m_queue.pop_front();
    }
    return false;
}

bool DeviceSocket::waitForDatagram(int ms, std::uint32_t from, std::uint16_t fromPort)
{
    // A negative time would mean "forever" to QDeadlineTimer.
    const QDeadlineTimer deadline(qMax(ms, 0));
    for (;;) {
        if (popAcceptable(from, fromPort, nullptr))
            return true;
        pull(from, fromPort, deadline);
        if (popAcceptable(from, fromPort, nullptr))
            return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || m_failed)
            return false;
        waitReadable(m_socket->socketDescriptor(), int(left));
    }
}

qint64 DeviceSocket::read(char *buf, qint64 max, std::uint32_t from, std::uint16_t fromPort)
{
    Datagram d;
    if (!popAcceptable(from, fromPort, &d)) {
        pull(from, fromPort, QDeadlineTimer(ReadBudgetMs));
        if (!popAcceptable(from, fromPort, &d))
            return -1;
    }
    m_lastInterface = d.interfaceIndex;
    const qint64 n = qMin<qint64>(d.bytes.size(), max);
    if (n > 0)
        std::memcpy(buf, d.bytes.constData(), size_t(n));
    return n;
}

const QByteArray *DeviceSocket::peek(std::uint32_t from, std::uint16_t fromPort)
{
    if (!popAcceptable(from, fromPort, nullptr))
        return nullptr;
    return &m_queue.front().bytes;
}

void DeviceSocket::discardPending()
{
    m_queue.clear();
    const QDeadlineTimer deadline(ReadBudgetMs);
    QHostAddress sender;
    while (!m_failed && !deadline.hasExpired() && m_socket->hasPendingDatagrams())
        if (m_socket->readDatagram(m_scratch.data(), m_scratch.size(), &sender) < 0)
            return;
}
