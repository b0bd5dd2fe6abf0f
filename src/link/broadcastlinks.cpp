#include "link/broadcastlinks.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>

#include <algorithm>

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
