#!/usr/bin/env bash
# Builds the grammar's libFuzzer target with clang (ASan and UBSan on) and
# runs it for a bounded time over the seed corpus.
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]
# Needs the "fuzz" package set: scripts/setup.sh fuzz
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-unknown-warning-option"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQUARIX_FUZZ=ON >/dev/null
cmake --build "$build" --target quarix_grammar_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/grammar/corpus/* "$corpus"/
# The runtime's lexer prints every lexical error on stderr: keep the
# fuzzer's own output, drop the target's.
"$build"/tests/grammar/quarix_grammar_fuzz -max_total_time="$seconds" -max_len=4096 \
  -close_fd_mask=2 -rss_limit_mb=2048 "$corpus"
