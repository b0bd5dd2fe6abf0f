#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A datagram socket bound to the loopback address `from` and connected to
// toPort on 127.0.0.1; -1 when it cannot be made. The caller closes it.
inline int openLoopbackSender(std::uint32_t from, std::uint16_t toPort)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(0x7F000001);
    peer.sin_port = htons(toPort);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Senders on threads of their own that send datagrams from a loopback
// address to a port of 127.0.0.1, as fast as they can, until destroyed.
// Only inside a private network namespace (tests/netns-run.sh), where the
// sender address is any 127.0.0.x the test picks.
//
// A flood ends by itself after maxMs or maxCount datagrams per sender, so
// that a wait that never ends fails its test instead of hanging it.
class UdpFlood
{
public:
    struct Options
    {
        int senders = 2;
        int perMs = 0; // datagrams per millisecond and sender; 0 for as fast as it goes
        int maxMs = 5000;
        std::uint64_t maxCount = 50'000'000;
    };

    // The datagrams sent take `payloads` in turn.
    UdpFlood(std::uint32_t from, std::uint16_t toPort, const QList<QByteArray> &payloads, const Options &options)
    {
        for (int i = 0; i < options.senders; ++i)
            m_threads.emplace_back([this, from, toPort, payloads, options]() { run(from, toPort, payloads, options); });
    }
    UdpFlood(std::uint32_t from, std::uint16_t toPort, const QList<QByteArray> &payloads)
        : UdpFlood(from, toPort, payloads, Options())
    {}
    ~UdpFlood() { stop(); }
    UdpFlood(const UdpFlood &) = delete;
    UdpFlood &operator=(const UdpFlood &) = delete;

    void stop()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
    }

    std::uint64_t sent() const { return m_sent; }

    // Waits until the flood has sent `count` datagrams or waitMs have passed.
    bool waitForSent(std::uint64_t count, int waitMs) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (m_sent < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return m_sent >= count;
    }

private:
    void run(std::uint32_t from, std::uint16_t toPort, const QList<QByteArray> &payloads, const Options &o)
    {
        if (payloads.isEmpty())
            return;
        const int fd = openLoopbackSender(from, toPort);
        if (fd < 0)
            return;
        // Batches of datagrams per system call: the flood then outruns
        // any reader that takes one datagram per call.
        const int batch = o.perMs > 0 ? qMin(o.perMs, Batch) : Batch;
        std::vector<iovec> parts(static_cast<std::size_t>(batch));
        std::vector<mmsghdr> messages(static_cast<std::size_t>(batch));
        for (int i = 0; i < batch; ++i) {
            const QByteArray &p = payloads.at(i % int(payloads.size()));
            parts[std::size_t(i)] = {const_cast<char *>(p.constData()), std::size_t(p.size())};
            messages[std::size_t(i)] = {};
            messages[std::size_t(i)].msg_hdr.msg_iov = &parts[std::size_t(i)];
            messages[std::size_t(i)].msg_hdr.msg_iovlen = 1;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.maxMs);
        std::uint64_t count = 0;
        int inThisMs = 0;
        while (!m_stop && count < o.maxCount && std::chrono::steady_clock::now() < end) {
            const int n = ::sendmmsg(fd, messages.data(), unsigned(batch), 0);
            if (n > 0) {
                count += std::uint64_t(n);
                m_sent += std::uint64_t(n);
                inThisMs += n;
            }
            if (o.perMs > 0 && inThisMs >= o.perMs) {
                inThisMs = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ::close(fd);
    }

    static constexpr int Batch = 64;

    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_sent{0};
    std::vector<std::thread> m_threads;
};
