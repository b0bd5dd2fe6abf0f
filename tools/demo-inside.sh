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
# folder under KEEP, named after the time (with a number behind it when that
# name is taken), and the command says where; when the move fails, the files
# stay where they are and the command says so. The settings file and the
# devices' own files go with the temporary folders. The devices end with this
# script, however it ends.
set -e
build="$1"
keep="$2"
state=$(mktemp -d)
workdir=$(mktemp -d)
emulator=""

# A new folder under $1 named after the time, with -2, -3, ... behind the
# name while it is taken. mkdir makes the folder or fails, so nothing that
# stands there already (a folder, a link) is ever written into or through.
# Prints its path; fails when none can be made.
new_folder() {
    base="$1/$(date +%Y-%m-%d-%H%M%S)"
    candidate="$base"
    n=1
    until mkdir "$candidate" 2>/dev/null; do
        # Only a name that is taken is worth another try.
        if [ ! -e "$candidate" ] && [ ! -L "$candidate" ]; then
            return 1
        fi
        n=$((n + 1))
        [ "$n" -le 100 ] || return 1
        candidate="$base-$n"
    done
    echo "$candidate"
}

# Removes a folder and all in it. A read-only folder among the saved files
# (and its copy, which keeps its mode) would keep what it holds: the owner
# may write in every folder first.
remove_tree() {
    chmod -R u+w "$1" 2>/dev/null
    rm -rf "$1" 2>/dev/null
    [ ! -e "$1" ]
}

# Moves what the user saved out of the tool's folder before it goes: copied
# whole into a new folder, and only then removed here. When that fails the
# new folder goes again, with whatever part of the files reached it; the
# files stay in the tool's folder, and the message says where. Every failure
# ends in a message that says where the files are.
keep_saved() {
    saved=$(find "$workdir" -mindepth 1 -maxdepth 1 ! -name tconf.ini -print -quit 2>/dev/null)
    if [ -z "$saved" ]; then
        remove_tree "$workdir"
        return
    fi
    if [ -z "$keep" ]; then
        echo "tools/run.sh --demo: the files saved in the demo stay in $workdir" >&2
        return
    fi
    rm -f "$workdir/tconf.ini"
    dest=""
    if mkdir -p "$keep" && dest=$(new_folder "$keep") && cp -pR "$workdir/." "$dest/"; then
        echo "tools/run.sh --demo: the files saved in the demo are in $dest" >&2
        remove_tree "$workdir" ||
            echo "tools/run.sh --demo: a copy of them stays in $workdir, which could not be removed" >&2
        return
    fi
    if [ -n "$dest" ] && ! remove_tree "$dest"; then
        echo "tools/run.sh --demo: part of the files saved in the demo stays in $dest, which could not be removed" >&2
    fi
    echo "tools/run.sh --demo: could not move the files saved in the demo to $keep; they stay in $workdir" >&2
}

cleanup() {
    # Nothing here may end the script early: the message that says where
    # the files are comes whatever fails before it.
    set +e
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
# The emulator ends when its stdin reaches the end, that is when no one holds
# the FIFO's writing end any more. Only this shell holds it (fd 3; no child
# that lives on keeps a copy), so the devices end with this shell however it
# ends, also when it is killed outright and no trap runs. Opening both ends
# here first (fd 4) means no open waits for the other side, even when the
# emulator cannot start.
exec 4<>"$state/control"
exec 3>"$state/control"
"$build/tests/emulator/tarv-emulator" --device "127.0.0.2,name=Office AP" \
    --device "127.0.0.3,name=Yard bridge" --device "127.0.0.4,name=Lab client" \
    --record "$state/record.jsonl" <"$state/control" 3>&- 4>&- >"$state/emulator.out" 2>&1 &
emulator=$!
exec 4>&-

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
"$build/src/tarvmanager" 3>&- || status=$?
cd /
if [ "$status" -ne 0 ]; then
    echo "tools/run.sh --demo: the tool ended with status $status (see the messages above)" >&2
    exit "$status"
fi
