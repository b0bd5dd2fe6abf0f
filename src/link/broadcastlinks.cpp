/*
 * Finds which network interfaces can carry a broadcast, and which of them leads toward a given
 * IPv4 address. broadcastLinks filters the system's interfaces, and the other functions search its
 * result. broadcastLinkToward asks the kernel for a route by connecting an unsent UDP socket, then
 * matches the chosen source address against the links' addresses. broadcastLinkHolding further
 * requires the device to lie in that link's subnet.
 */
#include "link/broadcastlinks.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

std::vector<int> broadcastLinks()
{
    std::vector<int> links;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &link : interfaces) {
        const auto flags = link.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::CanBroadcast) ||
            flags.testFlag(QNetworkInterface::IsLoopBack) || link.index() <= 0)
            continue;
        // A link without an IPv4 address would send from 0.0.0.0, and no
        // answer could come back to it.
        const auto entries = link.addressEntries();
        const bool ipv4 = std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry &entry) {
            return entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
        });
        if (ipv4)
            links.push_back(link.index());
    }
    return links;
}

bool isBroadcastLink(int interfaceIndex)
{
    if (interfaceIndex <= 0)
        return false;
    // The interface list is rebuilt on every call, so the answer follows links that came up or
    // went down.
    const std::vector<int> links = broadcastLinks();
    return std::find(links.begin(), links.end(), interfaceIndex) != links.end();
}

int broadcastLinkToward(std::uint32_t address)
{
    // Connecting a datagram socket sends nothing: the system only picks the
    // route, and the socket's own address then tells which link it leads out of.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9); // any port: nothing is sent
    to.sin_addr.s_addr = htonl(address);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    const bool routed = ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0 &&
                        ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0;
    ::close(fd);
    if (!routed)
        return 0;
    const QHostAddress source(ntohl(local.sin_addr.s_addr));
    // A route out of a link that is not in the broadcast list, such as loopback, gives 0, the same
    // as a failed lookup.
    for (const int index : broadcastLinks()) {
        const auto entries = QNetworkInterface::interfaceFromIndex(index).addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
            if (entry.ip() == source)
                return index;
    }
    return 0;
}

int broadcastLinkHolding(std::uint32_t address)
{
    const int index = broadcastLinkToward(address);
    if (index <= 0)
        return 0;
    const QHostAddress device(address);
    const auto entries = QNetworkInterface::interfaceFromIndex(index).addressEntries();
    for (const QNetworkAddressEntry &entry : entries)
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol &&
            device.isInSubnet(entry.ip(), entry.prefixLength()))
            return index;
    return 0;
}

bool carriesNoBroadcast(int interfaceIndex)
{
    // A non-positive index counts as carrying no broadcast, and an unknown or down link returns
    // false. Otherwise the result is true only for loopback or a link without broadcast.
    if (interfaceIndex <= 0)
        return true;
    const QNetworkInterface link = QNetworkInterface::interfaceFromIndex(interfaceIndex);
    if (!link.isValid() || !link.flags().testFlag(QNetworkInterface::IsUp))
        return false;
    return link.flags().testFlag(QNetworkInterface::IsLoopBack) ||
           !link.flags().testFlag(QNetworkInterface::CanBroadcast);
}
