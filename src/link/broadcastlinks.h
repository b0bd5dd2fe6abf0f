#pragma once

#include <cstdint>
#include <vector>

// The network links a search's limited broadcast (255.255.255.255) goes
// out of, by interface index: every IPv4 link that is up and can broadcast.
//
// Sent the ordinary way, the limited broadcast leaves by the one link the
// routing table picks, and by none without a default route; so a laptop
// with a cable to a device and a second network finds only one side, and
// one without a gateway finds nothing. Loopback cannot broadcast and is
// never listed: with no other link the list is empty, and the caller sends
// the ordinary way (where loopback carries it if a route says so).
std::vector<int> broadcastLinks();

// True when the interface with this index is one of broadcastLinks() now.
bool isBroadcastLink(int interfaceIndex);

// The link the system would send a unicast to `address` out of, when that
// is one of broadcastLinks(); 0 when there is no route to the address or
// the route leads elsewhere (loopback, for one).
int broadcastLinkToward(std::uint32_t address);

// The link the system routes `address` out of, when that is one of
// broadcastLinks() and the address lies on that link's own network (no
// gateway between): a broadcast sent there reaches the device. 0 otherwise.
int broadcastLinkHolding(std::uint32_t address);

// True when the interface with this index is there and up but can never
// carry the broadcast (loopback, a point-to-point link): devices behind it
// are reached the ordinary way. False for a link that has gone or is down.
bool carriesNoBroadcast(int interfaceIndex);
