#!/bin/sh
# Runs tarv-firmwarebench (a whole upload to the emulated device on
# 127.0.0.2) inside a private network namespace; see run-in-netns.sh.
#
#   bench/run-firmware-bench.sh [--runs N]
exec "$(dirname "$0")/run-in-netns.sh" tarv-firmwarebench "$@"
