#!/bin/sh
# Installs what is missing, builds the tool and starts it.
#
#   tools/run.sh          start the tool on this machine's network
#   tools/run.sh --demo   start it beside emulated devices in a private
#                         network namespace (needs root, or unprivileged
#                         user namespaces); nothing leaves this machine;
#                         files saved in it are kept in ./tarv-demo-files
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh" --gui
build="$top/build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tarvmanager tarv-emulator
if [ "${1:-}" != "--demo" ]; then
    exec "$build/src/tarvmanager"
fi
# What the user saves in the demo is kept under tarv-demo-files in the
# folder the demo was started from.
exec "$top/tests/netns-run.sh" "$top/tools/demo-inside.sh" "$build" "$(pwd)/tarv-demo-files"
