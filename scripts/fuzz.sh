#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) and runs each
# for a bounded time over its seed corpus: the grammar for SECONDS, the
# package reader and the download index for ASSET_SECONDS each (default 60).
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
cmake --build "$build" --target quarix_grammar_fuzz quarix_package_fuzz quarix_download_index_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/grammar/corpus/* "$corpus"/
# The runtime's lexer prints every lexical error on stderr: keep the
# fuzzer's own output, drop the target's.
"$build"/tests/grammar/quarix_grammar_fuzz -max_total_time="$seconds" -max_len=4096 \
  -close_fd_mask=2 -rss_limit_mb=2048 "$corpus"

asset_seconds=${ASSET_SECONDS:-60}
for target in package download_index; do
  asset_corpus=$(mktemp -d)
  cp "$root"/tests/assets/fuzz/corpus_$target/* "$asset_corpus"/
  "$build"/tests/assets/quarix_${target}_fuzz -max_total_time="$asset_seconds" -max_len=8192 \
    -rss_limit_mb=2048 -malloc_limit_mb=1536 "$asset_corpus"
  rm -rf "$asset_corpus"
done
