#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang, in a build folder of
# their own, runs each for a number of inputs and prints per target: the
# inputs run, the crashes (sanitizer reports, broken promises, timeouts,
# out-of-memory) and the slowest input's time.
#
#   bench/run-fuzz.sh [-runs N] [-jobs J] [-timeout S] [TARGET...]
#
# -runs N     inputs per target (default 100000; the closing check uses 10000000)
# -jobs J     targets run side by side (default 1; keep it at 4 or less)
# -timeout S  one input taking longer than S seconds is a fault (default 5)
# TARGET      fuzz_datagram, ... (default: every target the build has)
#
# TARV_FUZZ_BUILD_DIR names the build folder (default build-fuzz in the
# repository). Under it, fuzz/corpus/<target> keeps the inputs that found
# new paths (it grows from run to run), fuzz/artifacts/<target> the inputs
# that failed, fuzz/slowest/<target> the slowest input and fuzz/logs/<target>
# libFuzzer's own output. "its replay" is the slowest of 100 more runs of
# the slowest input alone: far below the first figure, the first was the
# machine's hiccup, not the input. Exits 1 when any target failed.
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${TARV_FUZZ_BUILD_DIR:-$repo/build-fuzz}

runs=100000
jobs=1
timeout=5
while [ $# -gt 0 ]; do
    case "$1" in
    -runs) runs=$2; shift 2 ;;
    -jobs) jobs=$2; shift 2 ;;
    -timeout) timeout=$2; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "run-fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done

command -v clang++ >/dev/null || { echo "run-fuzz.sh: clang++ is needed (apt-get install clang)" >&2; exit 2; }
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARV_FUZZ=ON \
        -DTARV_BUILD_TESTS=OFF >/dev/null
fi
# Each build writes the seeds again and runs them through their target: a
# seed that breaks a promise fails the build.
if ! cmake --build "$build" -j4 --target fuzz_all >"$build/fuzz-build.log" 2>&1; then
    cat "$build/fuzz-build.log" >&2
    exit 2
fi

fuzz=$build/fuzz
if [ $# -eq 0 ]; then
    set -- $(cd "$fuzz" && for f in fuzz_*; do [ -f "$f" ] && [ -x "$f" ] && echo "$f"; done)
fi
[ $# -gt 0 ] || { echo "run-fuzz.sh: no fuzz targets in $fuzz" >&2; exit 2; }

# The table reader goes through a real file per input: keep it in memory.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

run_one() {
    t=$1
    mkdir -p "$fuzz/corpus/$t" "$fuzz/logs" "$fuzz/slowest"
    rm -rf "$fuzz/artifacts/$t"
    mkdir -p "$fuzz/artifacts/$t"
    start=$(date +%s)
    # Inputs up to 4096 bytes cover every datagram the tool reads whole and
    # every file it reads but the monitor log, whose records repeat.
    TARV_FUZZ_SLOWEST="$fuzz/slowest/$t" ASAN_OPTIONS=detect_leaks=1 \
        "$fuzz/$t" -runs="$runs" -max_len=4096 -timeout="$timeout" -rss_limit_mb=4096 -print_final_stats=1 \
        -report_slow_units="$timeout" -artifact_prefix="$fuzz/artifacts/$t/" \
        "$fuzz/corpus/$t" "$fuzz/seeds/$t" >"$fuzz/logs/$t" 2>&1 || true
    echo $(( $(date +%s) - start )) >"$fuzz/logs/$t.seconds"
    # A slowest time can be a hiccup of the machine: run that input 100 times
    # more on its own and keep the slowest of those.
    rm -f "$fuzz/logs/$t.replay"
    if [ -s "$fuzz/slowest/$t" ]; then
        "$fuzz/$t" -runs=100 "$fuzz/slowest/$t" >"$fuzz/logs/$t.replay" 2>&1 || true
    fi
}

i=0
for t in "$@"; do
    [ -x "$fuzz/$t" ] || { echo "run-fuzz.sh: no target $t" >&2; exit 2; }
    run_one "$t" &
    i=$((i + 1))
    if [ $((i % jobs)) -eq 0 ]; then wait; fi
done
wait

echo "machine: $(nproc) cores, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1), $(clang++ --version | head -1)"
echo "runs asked per target: $runs"
printf '%-18s %12s %8s %14s %14s %10s %8s\n' target runs crashes "slowest input" "its replay" exec/s seconds
failed=0
for t in "$@"; do
    log=$fuzz/logs/$t
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    seconds=$(cat "$log.seconds")
    slowest=$(sed -n 's/^tarv-fuzz: slowest input \([0-9.]*\) us.*/\1 us/p' "$log" | tail -1)
    replay=$(sed -n 's/^tarv-fuzz: slowest input \([0-9.]*\) us.*/\1 us/p' "$log.replay" 2>/dev/null | tail -1)
    crashes=$(find "$fuzz/artifacts/$t" -type f | wc -l)
    if grep -q -e '^==[0-9]*==ERROR' -e 'runtime error:' -e 'tarv-fuzz: broken promise' "$log" && [ "$crashes" -eq 0 ]; then
        crashes=1
    fi
    rate=-
    if [ -n "$executed" ] && [ "$seconds" -gt 0 ]; then rate=$((executed / seconds)); fi
    printf '%-18s %12s %8s %14s %14s %10s %8s\n' "$t" "${executed:-?}" "$crashes" "${slowest:-?}" "${replay:--}" \
        "$rate" "$seconds"
    if [ "$crashes" -ne 0 ] || [ -z "$executed" ]; then
        failed=1
        echo "  $t: see $log and $fuzz/artifacts/$t/" >&2
    fi
done
exit $failed
