#!/bin/sh
# Builds one of the device benchmarks when needed and runs it inside a
# private network namespace (tests/netns-run.sh), where the device traffic,
# broadcasts included, stays on loopback and the emulated devices answer on
# 127.0.0.x. The run-*-bench.sh scripts call it with their benchmark.
#
#   bench/run-in-netns.sh TARGET [ARGS...]
#
# TARV_BENCH_BUILD_DIR names the build directory (default: build-bench in the
# repository, configured without sanitizers, which would time themselves).
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${TARV_BENCH_BUILD_DIR:-$repo/build-bench}
[ $# -gt 0 ] || { echo "run-in-netns.sh: name the benchmark target" >&2; exit 2; }
target=$1
shift

if [ ! -f "$build/CMakeCache.txt" ]; then
    # No test areas: the benchmark needs only the libraries and the emulator.
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARV_TEST_AREAS="^$" >/dev/null
fi
cmake --build "$build" -j4 --target "$target" tarv-emulator >/dev/null

# A private runtime directory: inside the namespace the user's own one
# belongs to somebody else.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"

status=0
env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" ASAN_OPTIONS=detect_leaks=0 \
    "$repo/tests/netns-run.sh" "$build/bench/$target" "$@" || status=$?
exit $status
