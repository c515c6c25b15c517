#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) and runs them
# one after the other within one bounded time:
#   grammar  the lexer and parser over arbitrary bytes
#   compile  parse, generate and verify a program (never run)
#   bitcode  read a compiled program back (reader, metadata, symbol check)
#   scripts/fuzz.sh [TOTAL_SECONDS] [BUILD_DIR]
# Needs the "fuzz" package set: scripts/setup.sh fuzz
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
total=${1:-600}
build=${2:-$root/build-fuzz}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-unknown-warning-option"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQUARIX_FUZZ=ON >/dev/null
cmake --build "$build" --target quarix_grammar_fuzz quarix_compile_fuzz quarix_bitcode_fuzz quarix

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Seeds: every script of the tests and the examples; for the bitcode
# target, those of them that the engine compiles.
mkdir -p "$work/source" "$work/bitcode"
cp "$root"/tests/grammar/corpus/* "$work/source"/
n=0
while IFS= read -r script; do
  n=$((n + 1))
  cp "$script" "$work/source/seed$n.q"
done < <(find "$root/tests" "$root/examples" -name '*.q' -o -name '*.inc' | sort)
n=0
for script in "$root"/tests/scripts/codegen/*.q "$root"/tests/scripts/runtime/*.q; do
  n=$((n + 1))
  (cd "$(dirname "$script")" &&
    timeout 20 "$build/quarix" --renderer=null "--compile=$work/bitcode/seed$n.qbc" "$script" >/dev/null 2>&1) || true
done
find "$work/bitcode" -empty -delete

# The time is shared: the code generator, where most faults were, gets half.
grammar_seconds=$((total / 4))
compile_seconds=$((total / 2))
bitcode_seconds=$((total - grammar_seconds - compile_seconds))
# The runtime's lexer and the compiler log their diagnostics: keep the
# fuzzer's own output, drop the target's.
common=(-max_len=65536 -close_fd_mask=3 -rss_limit_mb=4096 -timeout=30)
"$build"/tests/grammar/quarix_grammar_fuzz -max_total_time="$grammar_seconds" "${common[@]}" "$work/source"
mkdir -p "$work/compile"
"$build"/tests/host/quarix_compile_fuzz -max_total_time="$compile_seconds" "${common[@]}" "$work/compile" "$work/source"
"$build"/tests/host/quarix_bitcode_fuzz -max_total_time="$bitcode_seconds" "${common[@]}" "$work/bitcode"
