#!/bin/sh
# Installs what is missing, builds with warnings as errors and the address
# and undefined-behaviour sanitizers, checks the formatting and runs every
# test but the minutes-long runs labelled "long" (ctest -L long runs those).
# Tests that talk to emulated devices run in private network
# namespaces (root, or unprivileged user namespaces, is needed for that).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh"
build="$top/build-test"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTARV_WERROR=ON -DTARV_SANITIZE=ON -DTARV_TEST_AREAS= >/dev/null
cmake --build "$build" -j"$(nproc)"
"$top/tools/format-check.sh"
mkdir -p "$build/xdg-runtime" && chmod 700 "$build/xdg-runtime"
# The `long` label (seeded runs of many minutes) is run by hand:
# ctest --test-dir build-test -L long -j163   (all at once: they mostly wait)
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE long
