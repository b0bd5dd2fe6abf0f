#!/bin/sh
# Runs inside the private network namespace of tools/run.sh --demo: starts
# three emulated devices on 127.0.0.2 to 127.0.0.4 (password "admin") and
# the tool, and stops the devices when the tool exits.
set -e
build="$1"
workdir=$(mktemp -d)
export XDG_RUNTIME_DIR="$workdir"
mkfifo "$workdir/control"
"$build/tests/emulator/tarv-emulator" --device "127.0.0.2,name=Office AP" \
    --device "127.0.0.3,name=Yard bridge" --device "127.0.0.4,name=Lab client" \
    --record "$workdir/record.jsonl" <"$workdir/control" >"$workdir/emulator.out" 2>&1 &
emulator=$!
exec 3>"$workdir/control"
cd "$workdir"
"$build/src/tarvmanager" || true
exec 3>&-
kill "$emulator" 2>/dev/null || true
wait "$emulator" 2>/dev/null || true
