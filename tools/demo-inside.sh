#!/bin/sh
# Runs inside the private network namespace of tools/run.sh --demo: starts
# three emulated devices on 127.0.0.2 to 127.0.0.4 (password "admin") and
# the tool, and stops the devices when the tool exits. Exits with the tool's
# status, or non-zero when the devices or the tool cannot start; the
# temporary folder goes in every case.
set -e
build="$1"
workdir=$(mktemp -d)
emulator=""

cleanup() {
    exec 3>&-
    if [ -n "$emulator" ]; then
        kill "$emulator" 2>/dev/null || true
        wait "$emulator" 2>/dev/null || true
    fi
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
    echo "tools/run.sh --demo: $*" >&2
    exit 1
}

export XDG_RUNTIME_DIR="$workdir"
mkfifo "$workdir/control"
# Read and write: opening the FIFO never waits for the emulator, even when it
# could not start; the emulator ends when this end closes.
exec 3<>"$workdir/control"
"$build/tests/emulator/tarv-emulator" --device "127.0.0.2,name=Office AP" \
    --device "127.0.0.3,name=Yard bridge" --device "127.0.0.4,name=Lab client" \
    --record "$workdir/record.jsonl" <&3 3>&- >"$workdir/emulator.out" 2>&1 &
emulator=$!

# The devices are there once the emulator says "ready".
tries=0
until grep -qx ready "$workdir/emulator.out" 2>/dev/null; do
    if ! kill -0 "$emulator" 2>/dev/null; then
        cat "$workdir/emulator.out" >&2
        emulator=""
        fail "the emulated devices did not start"
    fi
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "the emulated devices did not get ready"
    sleep 0.1
done

cd "$workdir"
status=0
"$build/src/tarvmanager" || status=$?
cd /
if [ "$status" -ne 0 ]; then
    echo "tools/run.sh --demo: the tool ended with status $status (see the messages above)" >&2
    exit "$status"
fi
