#pragma once

#include <QByteArray>
#include <QFile>

#include <memory>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Leaves no local UDP port for a new socket of this network namespace: the
// namespace's range of automatic ports shrinks to two, and both are held.
// A socket made meanwhile cannot bind, which is how a tool's socket fails
// for real. Only inside a private network namespace (tests/netns-run.sh):
// the range belongs to the namespace. The old range is put back on
// destruction.
class PortGuard
{
public:
    PortGuard()
    {
        QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
        if (!range.open(QIODevice::ReadOnly))
            return;
        m_oldRange = range.readAll();
        range.close();
        if (!writeRange("61000 61001"))
            return;
        m_changed = true;
        for (int port = 61000; port <= 61001; ++port) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            if (fd < 0)
                return;
            m_fds.push_back(fd);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(std::uint16_t(port));
            address.sin_addr.s_addr = htonl(INADDR_ANY);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                return;
        }
        m_valid = true;
    }

    ~PortGuard()
    {
        for (int fd : m_fds)
            ::close(fd);
        if (m_changed)
            writeRange(m_oldRange.trimmed());
    }

    PortGuard(const PortGuard &) = delete;
    PortGuard &operator=(const PortGuard &) = delete;

    // False when the range could not be narrowed (not root in the namespace)
    // or a port was taken already.
    bool isValid() const { return m_valid; }

private:
    static bool writeRange(const QByteArray &text)
    {
        QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
        return range.open(QIODevice::WriteOnly) && range.write(text + '\n') == text.size() + 1 && range.flush();
    }

    QByteArray m_oldRange;
    bool m_changed = false;
    bool m_valid = false;
    std::vector<int> m_fds;
};
