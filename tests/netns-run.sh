#!/bin/sh
# Runs a command inside a private network namespace that holds only loopback,
# with the limited broadcast 255.255.255.255 routed to loopback, so that no
# device datagram can leave this machine.
#
#   tests/netns-run.sh CMD ARGS...
#
# As root it uses `unshare -n`; otherwise `unshare -rn` (unprivileged user
# namespaces must be allowed).
set -e
if [ "${TARV_NETNS_READY:-}" != 1 ]; then
    if [ "$(id -u)" = 0 ]; then flags=-n; else flags=-rn; fi
    TARV_NETNS_READY=1 exec unshare $flags "$0" "$@"
fi
ip link set lo up
ip route add 255.255.255.255/32 dev lo src 127.0.0.1
ip route get 255.255.255.255 | grep -q ' dev lo ' || { echo "broadcast route not on lo" >&2; exit 1; }
exec "$@"
