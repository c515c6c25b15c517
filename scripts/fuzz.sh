#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) and runs each
# for a bounded time over its seed corpus: the grammar, then one per image
# decoder.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR]
# Needs the "fuzz" package set: scripts/setup.sh fuzz
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-unknown-warning-option"
image_formats="png jpeg bmp gif tga"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQUARIX_FUZZ=ON >/dev/null
targets=(quarix_grammar_fuzz)
for format in $image_formats; do targets+=("quarix_${format}_fuzz"); done
cmake --build "$build" --target "${targets[@]}"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/grammar"
cp "$root"/tests/grammar/corpus/* "$corpus/grammar/"
# The runtime's lexer prints every lexical error on stderr: keep the
# fuzzer's own output, drop the target's.
"$build"/tests/grammar/quarix_grammar_fuzz -max_total_time="$seconds" -max_len=4096 \
  -close_fd_mask=2 -rss_limit_mb=2048 "$corpus/grammar"

# Image decoders: seeded with the test fixtures of their format.
fixtures="$root/tests/images/fixtures"
for format in $image_formats; do
  mkdir "$corpus/$format"
  case "$format" in
    jpeg) cp "$fixtures"/*.jpg "$corpus/$format/" ;;
    *) cp "$fixtures"/*."$format" "$corpus/$format/" ;;
  esac
  "$build/tests/images/quarix_${format}_fuzz" -max_total_time="$seconds" -max_len=65536 \
    -close_fd_mask=2 -rss_limit_mb=2048 -timeout=10 "$corpus/$format"
done
