#!/bin/sh
# Runs inside the private network namespace of tools/run.sh --demo: starts
# three emulated devices on 127.0.0.2 to 127.0.0.4 (password "admin") and
# the tool, and stops the devices when the tool exits. Exits with the tool's
# status, or non-zero when the devices or the tool cannot start.
#
#   demo-inside.sh BUILD KEEP
#
# The tool runs in a temporary folder of its own, where its file dialogs
# start and its demo settings file lives. At exit, whatever the user saved
# there (a .tcfg file, an exported table, a monitor log, ...) moves to a new
# folder under KEEP, named after the time, and the command says where; the
# settings file and the devices' own files go with the temporary folders.
set -e
build="$1"
keep="$2"
state=$(mktemp -d)
workdir=$(mktemp -d)
emulator=""

# Moves what the user saved out of the tool's folder before it goes; when
# that fails the folder stays, and the message says where it is.
keep_saved() {
    saved=$(find "$workdir" -mindepth 1 -maxdepth 1 ! -name tconf.ini -print -quit 2>/dev/null)
    if [ -z "$saved" ]; then
        rm -rf "$workdir"
        return
    fi
    if [ -z "$keep" ]; then
        echo "tools/run.sh --demo: the files saved in the demo stay in $workdir" >&2
        return
    fi
    dest="$keep/$(date +%Y-%m-%d-%H%M%S)"
    rm -f "$workdir/tconf.ini"
    if mkdir -p "$dest" && find "$workdir" -mindepth 1 -maxdepth 1 -exec mv {} "$dest"/ \; &&
        [ -z "$(ls -A "$workdir")" ]; then
        rm -rf "$workdir"
        echo "tools/run.sh --demo: the files saved in the demo are in $dest" >&2
    else
        echo "tools/run.sh --demo: could not move the files saved in the demo to $dest; they stay in $workdir" >&2
    fi
}

cleanup() {
    exec 3>&-
    if [ -n "$emulator" ]; then
        kill "$emulator" 2>/dev/null || true
        wait "$emulator" 2>/dev/null || true
    fi
    keep_saved
    rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
    echo "tools/run.sh --demo: $*" >&2
    exit 1
}

export XDG_RUNTIME_DIR="$state"
mkfifo "$state/control"
# Read and write: opening the FIFO never waits for the emulator, even when it
# could not start; the emulator ends when this end closes.
exec 3<>"$state/control"
"$build/tests/emulator/tarv-emulator" --device "127.0.0.2,name=Office AP" \
    --device "127.0.0.3,name=Yard bridge" --device "127.0.0.4,name=Lab client" \
    --record "$state/record.jsonl" <&3 3>&- >"$state/emulator.out" 2>&1 &
emulator=$!

# The devices are there once the emulator says "ready".
tries=0
until grep -qx ready "$state/emulator.out" 2>/dev/null; do
    if ! kill -0 "$emulator" 2>/dev/null; then
        cat "$state/emulator.out" >&2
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
