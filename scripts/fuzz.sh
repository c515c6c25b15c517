#!/usr/bin/env bash
# Builds every libFuzzer target with clang (ASan and UBSan on, assertions
# too) and runs them one after another over their seeds and their kept
# corpus, sharing one bounded time budget.
#   scripts/fuzz.sh [TOTAL_SECONDS] [BUILD_DIR]
# QUARIX_FUZZ_KEEP=1 merges what each run found into the kept corpus,
# tests/fuzz_corpus/<target>/, while that stays small (see keep_corpus).
# Needs the "fuzz" package set: scripts/setup.sh fuzz
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
total=${1:-60}
build=${2:-$root/build-fuzz}
kept_root=$root/tests/fuzz_corpus
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-unknown-warning-option"
rm -rf "$build/fuzz"
# No NDEBUG: LLVM's headers check their callers with assertions (a cstr
# literal read as a C string, say) that no sanitizer sees.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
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

# Targets whose coverage still grows after an even share get three shares.
declare -A weight=([quarix_apt_fuzz]=3 [quarix_package_fuzz]=3 [quarix_xml_node_fuzz]=3
                   [quarix_osc_packet_fuzz]=3 [quarix_ipc_protocol_fuzz]=3 [quarix_jpeg_fuzz]=3)
shares=0
for name in "${targets[@]}"; do shares=$((shares + ${weight[$name]:-1})); done
unit=$((total / shares))
((unit > 0)) || unit=1
echo "fuzz: ${#listed[@]} target(s), ${unit} s a share"

# A kept corpus is in the repository only while it stays this small.
kept_limit_kib=128
# Makes the kept corpus the inputs of the run (which started from it) that
# reach code the seeds do not, chosen by libFuzzer's merge on edges alone
# (hit counts would keep many more inputs for the same code), unless they
# would outgrow the limit; then, or when the merge fails, it stays as it was.
keep_corpus() {
  local binary=$1 seeds=$2 corpus=$3 kept=$4
  shift 4
  local base fresh size=0
  base=$(mktemp -d)
  cp -r "$seeds"/. "$base"/
  ls "$base" | sort > "$base.seeds"
  if "$binary" -merge=1 -use_counters=0 -max_len=65536 -close_fd_mask=2 -rss_limit_mb=2048 "$@" \
       "$base" "$corpus" >/dev/null 2>&1; then
    fresh=$(ls "$base" | sort | comm -13 "$base.seeds" -)
    # Bytes the files hold (what they cost the repository), in KiB rounded up.
    [ -n "$fresh" ] && size=$(cd "$base" && echo "$fresh" | xargs du -cb --apparent-size | tail -1 | cut -f1)
    size=$(((size + 1023) / 1024))
    if ((size > kept_limit_kib)); then
      echo "fuzz: $(basename "$kept")'s corpus would be ${size} KiB, over ${kept_limit_kib}: left as it was"
    else
      rm -rf "$kept"
      if [ -n "$fresh" ]; then
        mkdir -p "$kept"
        (cd "$base" && echo "$fresh" | xargs cp -t "$kept")
        echo "fuzz: kept $(echo "$fresh" | wc -l) input(s) in ${kept#"$root"/} (${size} KiB)"
      fi
    fi
  else
    echo "fuzz: $(basename "$kept")'s merge failed: its corpus is left as it was"
  fi
  rm -rf "$base" "$base.seeds"
}

for path in "${listed[@]}"; do
  read -r binary seeds < "$path"
  name=$(basename "$path" .path)
  share=$((unit * ${weight[$name]:-1}))
  # A target may add flags of its own (fuzz/<name>.options, one line).
  options=()
  [ -f "${path%.path}.options" ] && read -r -a options < "${path%.path}.options"
  corpus=$(mktemp -d)
  cp -r "$seeds"/. "$corpus"/
  [ -d "$kept_root/$name" ] && cp -r "$kept_root/$name"/. "$corpus"/
  echo "fuzz: $(basename "$binary") for ${share} s"
  # Targets may print what they reject on stderr: keep the fuzzer's own
  # output, drop the target's.
  "$binary" -max_total_time="$share" -max_len=65536 -close_fd_mask=2 -rss_limit_mb=2048 "${options[@]}" "$corpus"
  if [ "${QUARIX_FUZZ_KEEP:-0}" = 1 ]; then
    keep_corpus "$binary" "$seeds" "$corpus" "$kept_root/$name" "${options[@]}"
  fi
  rm -rf "$corpus"
done
