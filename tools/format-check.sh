#!/bin/sh
# Fails when a C++ source file is not formatted as .clang-format says.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
files=$(git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp' 'fuzz/*.h')
# shellcheck disable=SC2086
clang-format --dry-run -Werror $files
echo "format check: ok"
