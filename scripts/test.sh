#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
# The layering is checked first: it needs no build.
bash "$root/scripts/check_includes.sh"
# The benchmarks' checksum test needs the bench set (gcc, lua5.4, luajit).
bash "$root/scripts/setup.sh" bench
bash "$root/scripts/build.sh" "$build" "$@"
# A failure's reasons are printed again last, where a shortened log keeps them.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || {
  python3 "$root/scripts/failed_tails.py" "$build"
  exit 8
}
