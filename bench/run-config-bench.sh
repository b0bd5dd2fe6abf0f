#!/bin/sh
# Runs tarv-configbench (Configure and Write to Tarv against the emulated
# device) inside a private network namespace; see run-in-netns.sh.
#
#   bench/run-config-bench.sh [--rounds N]
exec "$(dirname "$0")/run-in-netns.sh" tarv-configbench "$@"
