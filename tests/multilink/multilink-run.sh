#!/bin/sh
# Runs a test beside emulated devices that sit behind several network links,
# as on a technician's laptop with a cable to a device and a second network,
# and no default gateway:
#
#   tests/multilink/multilink-run.sh [--layout search|change] TEST EMULATOR [TEST ARGS...]
#
# The test runs in a private network namespace of its own holding lo and
# veth links, each with a private address (10.20x.N.1/24), no default route
# and no route for 255.255.255.255: a broadcast sent the ordinary way
# cannot leave. Each emulator runs in a namespace of its own at the far end.
#
# Layout "search" (the default):
#
#   link   tool end         device end       device
#   tml1   10.201.1.1/24    10.201.1.2/24    d1 (10.201.1.2), also on tml4
#   tml2   10.201.2.1/24    10.201.2.2/24    d2 (10.201.2.2)
#   tml3   10.201.3.1/24    10.201.3.2/24    d3 (10.201.3.2)
#   tml4   10.201.4.1/24    10.201.4.2/24    d1, its second link
#
# d1 hears a broadcast on two links and answers each. d3 answers its first
# InfoRequest 150 ms late and d1 its first 300 ms late, so that another
# device's answer lies between d1's two.
#
# Layout "change", for the change of address:
#
#   link   tool end         device end                    device
#   tca1   10.202.1.1/24    10.202.1.2/24, 10.202.1.9/24  a (10.202.1.2)
#   tca2   10.202.2.1/24    10.202.2.2/24, 10.202.2.9/24  b (10.202.2.2)
#   tca3   10.202.3.1/24    10.202.3.2/24, 10.202.3.3/24, c (10.202.3.2) and
#                           10.202.3.9/24                 d (10.202.3.3), one emulator
#
# tca3 is a bridge over the veth tcav3: the test can remove it, as an
# adapter is unplugged, and make it again under a new index, while the
# veth to c and d stays (TARV_MULTILINK_REMOVABLE names both and the
# address).
#
# The .9 addresses are there for the devices to move to: a device that takes
# one can bind it and answer from it.
#
# Nothing here touches the machine's own network: every link is created
# inside the private namespace and its peers move only into namespaces of
# its children (no /run/netns mounts). As root it uses `unshare -n`, else
# `unshare -rn`; where the kernel refuses veth links to an ordinary user the
# test is skipped (exit 77).
set -e
if [ "${TARV_MULTILINK_READY:-}" != 1 ]; then
    if [ "$(id -u)" = 0 ]; then flags=-n; else flags=-rn; fi
    TARV_MULTILINK_READY=1 exec unshare $flags "$0" "$@"
fi
layout=search
if [ "${1:-}" = --layout ]; then
    layout=$2
    shift 2
fi
case $layout in
search) prefix=tml net=10.201 links="1 2 3 4" bridged= ;;
change) prefix=tca net=10.202 links="1 2 3" bridged=3 ;;
*) echo "multilink-run.sh: unknown layout $layout" >&2; exit 2 ;;
esac
[ $# -ge 2 ] || { echo "usage: multilink-run.sh [--layout search|change] TEST EMULATOR [ARGS...]" >&2; exit 2; }
test=$1
emulator=$2
shift 2

work=$(mktemp -d)
pids=
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

ip link set lo up
# d1 answers the copy it heard on tml4 from its address on tml1: a strict
# reverse-path filter (inherited from the host on some systems) would drop it.
for f in all default; do
    echo 0 >/proc/sys/net/ipv4/conf/$f/rp_filter 2>/dev/null || true
    [ "$(cat /proc/sys/net/ipv4/conf/$f/rp_filter)" = 0 ] || { echo "cannot turn rp_filter off" >&2; exit 1; }
done

first_link=${links%% *}
if ! ip link add $prefix$first_link type veth peer name tmp$first_link 2>"$work/veth.err"; then
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: veth links cannot be created here without root ($(cat "$work/veth.err"))"
        exit 77
    fi
    cat "$work/veth.err" >&2
    exit 1
fi
for n in $links; do
    if [ "$n" = "$bridged" ]; then
        ip link add ${prefix}v$n type veth peer name tmp$n
        ip link add $prefix$n type bridge
        ip link set ${prefix}v$n master $prefix$n
        ip link set ${prefix}v$n up
    elif [ "$n" != "$first_link" ]; then
        ip link add $prefix$n type veth peer name tmp$n
    fi
    ip addr add $net.$n.1/24 dev $prefix$n
    ip link set $prefix$n up
done
if ip route get 255.255.255.255 >/dev/null 2>&1; then
    echo "multilink-run.sh: 255.255.255.255 has a route here; expected none" >&2
    exit 1
fi

# The device's side, run by a child in a network namespace of its own once
# its links have arrived: $1 emulator, $2 scenario, $3 record, then
# PEER=ADDRESS/PREFIX for each link. The emulator runs only where the
# limited broadcast stays on loopback, which this namespace's route ensures.
device_side='
emulator=$1; scenario=$2; record=$3; shift 3
for link; do
    peer=${link%%=*}; tries=0
    until ip link show "$peer" >/dev/null 2>&1; do
        tries=$((tries + 1)); [ $tries -lt 200 ] || { echo "no link $peer" >&2; exit 1; }
        sleep 0.02
    done
done
ip link set lo up
ip route add 255.255.255.255/32 dev lo src 127.0.0.1
for link; do
    ip addr add "${link#*=}" dev "${link%%=*}"
    ip link set "${link%%=*}" up
done
exec "$emulator" --scenario "$scenario" --record "$record" --allow-non-loopback
'

# Holds the devices' stdin open: an emulator ends when its stdin closes, so
# they all end with this script, however it ends.
mkfifo "$work/stdin"
exec 3<>"$work/stdin"
here=$(readlink /proc/$$/ns/net)

# start_device NAME "ADDRESS..." HOOK PEER=ADDRESS/PREFIX...: one emulator
# with a device for each address (each with the hook).
start_device() {
    name=$1 address=$2 hook=$3
    shift 3
    devices=
    for a in $address; do
        devices="$devices${devices:+, }{\"address\": \"$a\", \"hooks\": [$hook]}"
    done
    printf '{"devices": [%s]}\n' "$devices" >"$work/$name.json"
    unshare -n sh -c "$device_side" sh "$emulator" "$work/$name.json" "$work/$name.rec" "$@" \
        <"$work/stdin" >"$work/$name.out" 2>&1 3>&- &
    pid=$!
    pids="$pids $pid"
    tries=0
    while [ "$(readlink /proc/$pid/ns/net 2>/dev/null || echo "$here")" = "$here" ]; do
        tries=$((tries + 1))
        [ $tries -lt 250 ] || { echo "device $name did not enter a namespace of its own" >&2; exit 1; }
        sleep 0.02
    done
    # A peer named twice (two addresses on one link) moves once.
    for link; do
        if ip link show "${link%%=*}" >/dev/null 2>&1; then ip link set "${link%%=*}" netns "$pid"; fi
    done
    tries=0
    until grep -q '^ready' "$work/$name.out" 2>/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null || [ $tries -ge 500 ]; then
            echo "device $name ($address) did not start:" >&2
            cat "$work/$name.out" >&2
            exit 1
        fi
        tries=$((tries + 1))
        sleep 0.02
    done
}

status=0
case $layout in
search)
    first='"device 73,0,0 delay 300"'
    start_device d1 10.201.1.2 "$first" tmp1=10.201.1.2/24 tmp4=10.201.4.2/24
    start_device d2 10.201.2.2 "" tmp2=10.201.2.2/24
    start_device d3 10.201.3.2 '"device 73,0,0 delay 150"' tmp3=10.201.3.2/24
    TARV_MULTILINK_LINKS="tml1 tml2 tml3 tml4" \
        TARV_MULTILINK_DEVICES="10.201.1.2 10.201.2.2 10.201.3.2" \
        TARV_MULTILINK_RECORDS="$work/d1.rec $work/d2.rec $work/d3.rec" \
        "$test" "$@" || status=$?
    ;;
change)
    start_device a 10.202.1.2 "" tmp1=10.202.1.2/24 tmp1=10.202.1.9/24
    start_device b 10.202.2.2 "" tmp2=10.202.2.2/24 tmp2=10.202.2.9/24
    start_device cd "10.202.3.2 10.202.3.3" "" tmp3=10.202.3.2/24 tmp3=10.202.3.3/24 tmp3=10.202.3.9/24
    TARV_MULTILINK_LINKS="tca1 tca2 tca3" \
        TARV_MULTILINK_REMOVABLE="tca3 tcav3 10.202.3.1/24" \
        TARV_MULTILINK_DEVICES="10.202.1.2 10.202.2.2 10.202.3.2 10.202.3.3" \
        TARV_MULTILINK_RECORDS="$work/a.rec $work/b.rec $work/cd.rec" \
        "$test" "$@" || status=$?
    ;;
esac
exit $status
