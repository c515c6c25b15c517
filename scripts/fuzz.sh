#!/usr/bin/env bash
# Builds every libFuzzer target with clang (ASan and UBSan on) and runs them
# one after another over their seeds, sharing one bounded time budget.
#   scripts/fuzz.sh [TOTAL_SECONDS] [BUILD_DIR]
# Needs the "fuzz" package set: scripts/setup.sh fuzz
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
total=${1:-60}
build=${2:-$root/build-fuzz}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-unknown-warning-option"
rm -rf "$build/fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQUARIX_FUZZ=ON >/dev/null
mapfile -t listed < <(ls "$build"/fuzz/*.path 2>/dev/null)
if [ ${#listed[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets are defined" >&2
  exit 1
fi
targets=()
for path in "${listed[@]}"; do targets+=("$(basename "$path" .path)"); done
cmake --build "$build" --target "${targets[@]}"
share=$((total / ${#listed[@]}))
((share > 0)) || share=1
echo "fuzz: ${#listed[@]} target(s), ${share} s each"
for path in "${listed[@]}"; do
  read -r binary seeds < "$path"
  # A target may add flags of its own (fuzz/<name>.options, one line).
  options=()
  [ -f "${path%.path}.options" ] && read -r -a options < "${path%.path}.options"
  corpus=$(mktemp -d)
  cp -r "$seeds"/. "$corpus"/
  echo "fuzz: $(basename "$binary") for ${share} s"
  # Targets may print what they reject on stderr: keep the fuzzer's own
  # output, drop the target's.
  "$binary" -max_total_time="$share" -max_len=65536 -close_fd_mask=2 -rss_limit_mb=2048 "${options[@]}" "$corpus"
  rm -rf "$corpus"
done
