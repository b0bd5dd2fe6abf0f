#!/bin/sh
# Runs a test beside emulated devices that sit behind several network links,
# as on a technician's laptop with a cable to a device and a second network,
# and no default gateway:
#
#   tests/multilink/multilink-run.sh TEST EMULATOR [TEST ARGS...]
#
# The test runs in a private network namespace of its own holding lo and
# four veth links, each with a private address (10.201.N.1/24), no default
# route and no route for 255.255.255.255: a broadcast sent the ordinary way
# cannot leave. Each device runs in a namespace of its own at the far end:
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
[ $# -ge 2 ] || { echo "usage: multilink-run.sh TEST EMULATOR [ARGS...]" >&2; exit 2; }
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

if ! ip link add tml1 type veth peer name tmp1 2>"$work/veth.err"; then
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: veth links cannot be created here without root ($(cat "$work/veth.err"))"
        exit 77
    fi
    cat "$work/veth.err" >&2
    exit 1
fi
for n in 2 3 4; do ip link add tml$n type veth peer name tmp$n; done
for n in 1 2 3 4; do
    ip addr add 10.201.$n.1/24 dev tml$n
    ip link set tml$n up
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

# start_device NAME ADDRESS HOOK PEER=ADDRESS/PREFIX...
start_device() {
    name=$1 address=$2 hook=$3
    shift 3
    printf '{"devices": [{"address": "%s", "hooks": [%s]}]}\n' "$address" "$hook" >"$work/$name.json"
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
    for link; do ip link set "${link%%=*}" netns "$pid"; done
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

first='"device 73,0,0 delay 300"'
start_device d1 10.201.1.2 "$first" tmp1=10.201.1.2/24 tmp4=10.201.4.2/24
start_device d2 10.201.2.2 "" tmp2=10.201.2.2/24
start_device d3 10.201.3.2 '"device 73,0,0 delay 150"' tmp3=10.201.3.2/24

status=0
TARV_MULTILINK_LINKS="tml1 tml2 tml3 tml4" \
    TARV_MULTILINK_DEVICES="10.201.1.2 10.201.2.2 10.201.3.2" \
    TARV_MULTILINK_RECORDS="$work/d1.rec $work/d2.rec $work/d3.rec" \
    "$test" "$@" || status=$?
exit $status
