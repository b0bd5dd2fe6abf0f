#!/bin/sh
# tools/demo-inside.sh at its exit, with the emulated devices and a
# stand-in for the tool (TOOL_DOES: what it does in its folder):
# - what the user saved goes to a folder that is new, never into or through
#   a folder or a link that stands at its name;
# - a move that fails halfway leaves nothing in the destination, and the
#   message says where the files are;
# - a read-only folder among the saved files moves with them, or stays
#   with them, and the message still says where they are;
# - the devices end with the script even when it is killed outright.
#
#   tst_demoexit.sh SOURCE_DIR EMULATOR   (inside tests/netns-run.sh)
set -u
top=$1
emulator=$2
work=$(mktemp -d)
failures=0
other=""
# Read-only folders (section 4) open up first.
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work" $other' EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A build folder with the real emulator and the stand-in for the tool.
build=$work/build
mkdir -p "$build/tests/emulator" "$build/src" "$work/bin"
ln -s "$emulator" "$build/tests/emulator/tarv-emulator"
cat >"$build/src/tarvmanager" <<'TOOL'
#!/bin/sh
pwd >"$TOOL_FOLDER"
eval "$TOOL_DOES"
TOOL
chmod +x "$build/src/tarvmanager"
# The time names the destination; a fixed one lets a test take it first.
Stamp=2030-01-02-030405
printf '#!/bin/sh\necho %s\n' "$Stamp" >"$work/bin/date"
chmod +x "$work/bin/date"
export TOOL_FOLDER="$work/tool-folder"
# The demo's own temporary folders too, also those of the killed run.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

# The demo's script, run through $runner (empty: as this shell is).
runner=""
demo() {
    PATH="$work/bin:$PATH" $runner sh "$top/tools/demo-inside.sh" "$build" "$1"
}

# After a move that failed (what, the demo's status, the file of its
# messages, its keep folder, the large file's name in the tool's folder):
# the demo ended well, said where the files are, left nothing in the
# destination, and the files are whole in the tool's folder.
check_failed_move() {
    what=$1 status=$2 err=$3 keep=$4 big=$5
    folder=$(cat "$TOOL_FOLDER")
    [ "$status" -eq 0 ] || fail "$what: the demo ended with status $status: $(cat "$err")"
    grep -qxF "tools/run.sh --demo: could not move the files saved in the demo to $keep; they stay in $folder" \
        "$err" || fail "$what: the message does not say where the files are: $(cat "$err")"
    [ -z "$(ls -A "$keep")" ] || fail "$what: left in the destination: $(ls -AR "$keep")"
    [ "$(cat "$folder/device.tcfg" 2>/dev/null)" = config ] && [ "$(wc -c <"$folder/$big")" -eq 1048576 ] ||
        fail "$what: the files are not whole where the message says"
}

saves='echo config >device.tcfg; mkdir logs; echo log >logs/monitor.log; echo settings >tconf.ini'

# 1. The name is taken: by a folder, a link to a folder, a link to nothing.
keep=$work/keep-taken
mkdir -p "$keep/$Stamp" "$work/elsewhere"
echo old >"$keep/$Stamp/old"
ln -s "$work/elsewhere" "$keep/$Stamp-2"
ln -s "$work/nowhere" "$keep/$Stamp-3"
TOOL_DOES=$saves demo "$keep" 2>"$work/err1"
status=$?
[ "$status" -eq 0 ] || fail "taken name: the demo ended with status $status: $(cat "$work/err1")"
dest=$keep/$Stamp-4
grep -qxF "tools/run.sh --demo: the files saved in the demo are in $dest" "$work/err1" ||
    fail "taken name: the message does not name $dest: $(cat "$work/err1")"
[ "$(cat "$dest/device.tcfg" 2>/dev/null)" = config ] && [ "$(cat "$dest/logs/monitor.log" 2>/dev/null)" = log ] ||
    fail "taken name: the saved files are not in $dest"
[ ! -e "$dest/tconf.ini" ] || fail "taken name: the demo's settings file was kept"
[ "$(ls -A "$keep/$Stamp")" = old ] || fail "taken name: files went into the folder that was there"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "taken name: files went through the link to a folder"
[ ! -e "$work/nowhere" ] || fail "taken name: something was made where the dangling link points"
[ ! -e "$(cat "$TOOL_FOLDER")" ] || fail "taken name: the tool's folder is still there"

# 2. The copy fails halfway: a file larger than the file-size limit that the
# script runs under (the stand-in lifts it for itself).
# A move to another file system is a copy: the tool's folder is on another
# one where there is one (as /tmp often is for a home folder).
keep=$work/keep-failing
mkdir -p "$keep"
if [ -w /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$work")" ]; then
    other=$(mktemp -d /dev/shm/tst_demoexit.XXXXXX)
fi
(
    [ -z "$other" ] || export TMPDIR="$other"
    trap '' XFSZ
    ulimit -S -f 64
    TOOL_DOES="ulimit -S -f unlimited; $saves; head -c 1048576 /dev/zero >big.log" demo "$keep"
) 2>"$work/err2"
check_failed_move "failed move" $? "$work/err2" "$keep" big.log

# 3. The script is killed outright: no trap runs, the devices end anyway.
keep=$work/keep-killed
rm -f "$TOOL_FOLDER"
# env execs the script, so that $! is the script's own shell.
TOOL_DOES='exec sleep 60' env PATH="$work/bin:$PATH" sh "$top/tools/demo-inside.sh" "$build" "$keep" 2>"$work/err3" &
shell=$!
tries=0
until [ -s "$TOOL_FOLDER" ] || [ "$tries" -ge 100 ]; do
    tries=$((tries + 1))
    sleep 0.1
done
# The emulator: the script's child of that name (ppid is field 4 of stat).
devices=""
for stat in /proc/[0-9]*/stat; do
    { read -r pid comm _ ppid _ <"$stat"; } 2>/dev/null || continue
    [ "$ppid" = "$shell" ] && [ "$comm" = "(tarv-emulator)" ] && devices=$pid
done
tool=""
for stat in /proc/[0-9]*/stat; do
    { read -r pid comm _ ppid _ <"$stat"; } 2>/dev/null || continue
    [ "$ppid" = "$shell" ] && [ "$comm" = "(sleep)" ] && tool=$pid
done
if [ -z "$devices" ] || [ -z "$tool" ]; then
    fail "killed: the demo did not start its devices and the tool: $(cat "$work/err3")"
else
    kill -KILL "$shell"
    wait "$shell" 2>/dev/null
    # Ended: gone, or a zombie that no one has reaped yet.
    tries=0
    while state=$(cut -d' ' -f3 "/proc/$devices/stat" 2>/dev/null) && [ "$state" != Z ]; do
        tries=$((tries + 1))
        if [ "$tries" -ge 50 ]; then
            fail "killed: the emulated devices still run 5 s after the demo's script was killed"
            kill "$devices"
            break
        fi
        sleep 0.1
    done
    kill "$tool" 2>/dev/null
fi

# 4. A read-only folder among the saved files; its copy is read-only too.
# Only the owner's rights count here: root, also a namespace's own, may
# write into any folder, so the demo runs without that power.
as_owner="setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search,-fowner"
probe=$work/probe
mkdir -p "$probe/ro"
chmod 555 "$probe/ro"
if $as_owner true 2>/dev/null && ! $as_owner sh -c ": 2>/dev/null >\"\$1/ro/f\"" sh "$probe" 2>/dev/null &&
    [ ! -e "$probe/ro/f" ]; then
    readonly_saves="$saves; mkdir ro; echo kept >ro/file"
    # 4a. The copy is whole: the files are in the new folder, and the tool's
    # folder goes, the read-only folder with it.
    runner=$as_owner
    keep=$work/keep-readonly
    TOOL_DOES="$readonly_saves; chmod 555 ro" demo "$keep" 2>"$work/err4"
    status=$?
    dest=$keep/$Stamp
    [ "$status" -eq 0 ] || fail "read-only folder: the demo ended with status $status: $(cat "$work/err4")"
    [ "$(cat "$work/err4")" = "tools/run.sh --demo: the files saved in the demo are in $dest" ] ||
        fail "read-only folder: the message does not name $dest alone: $(cat "$work/err4")"
    [ "$(cat "$dest/ro/file" 2>/dev/null)" = kept ] && [ "$(cat "$dest/device.tcfg" 2>/dev/null)" = config ] ||
        fail "read-only folder: the saved files are not in $dest"
    [ ! -e "$(cat "$TOOL_FOLDER")" ] || fail "read-only folder: the tool's folder is still there"

    # 4b. The copy fails inside the read-only folder: the copy goes whole,
    # read-only folder and all, and the files stay where the message says.
    keep=$work/keep-readonly-failing
    mkdir -p "$keep"
    (
        trap '' XFSZ
        ulimit -S -f 64
        TOOL_DOES="ulimit -S -f unlimited; $readonly_saves; head -c 1048576 /dev/zero >ro/big.log; chmod 555 ro" \
            demo "$keep"
    ) 2>"$work/err5"
    check_failed_move "read-only folder, failed move" $? "$work/err5" "$keep" ro/big.log
    [ "$(cat "$(cat "$TOOL_FOLDER")/ro/file" 2>/dev/null)" = kept ] ||
        fail "read-only folder, failed move: the read-only folder is not whole where the message says"
    runner=""
else
    echo "SKIP: read-only folder: no way here to run the demo without writing into any folder"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS: tst_demoexit"
