#!/bin/sh
# Runs tarv-scanbench (the search and its broadcast against emulated
# devices) inside a private network namespace; see run-in-netns.sh.
#
#   bench/run-scan-bench.sh [--runs N] [--devices 1,5,20]
exec "$(dirname "$0")/run-in-netns.sh" tarv-scanbench "$@"
