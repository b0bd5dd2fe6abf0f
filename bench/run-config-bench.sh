#!/bin/sh
# Builds tarv-configbench when needed and runs it inside a private network
# namespace (tests/netns-run.sh), where the device traffic stays on
# loopback and the emulated devices answer on 127.0.0.x.
#
#   bench/run-config-bench.sh [--rounds N]
#
# TARV_BENCH_BUILD_DIR names the build directory (default: build-bench in the
# repository, configured without sanitizers, which would time themselves).
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${TARV_BENCH_BUILD_DIR:-$repo/build-bench}

if [ ! -f "$build/CMakeCache.txt" ]; then
    # No test areas: the benchmark needs only the libraries and the emulator.
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARV_TEST_AREAS="^$" >/dev/null
fi
cmake --build "$build" -j4 --target tarv-configbench tarv-emulator >/dev/null

# A private runtime directory: inside the namespace the user's own one
# belongs to somebody else.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"

status=0
env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" ASAN_OPTIONS=detect_leaks=0 \
    "$repo/tests/netns-run.sh" "$build/bench/tarv-configbench" "$@" || status=$?
exit $status
