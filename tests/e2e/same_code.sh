#!/usr/bin/env bash
# Each program compiles to the same code in every process: each script is
# run twice, in two processes, and the text of every part the JIT compiles
# (written before optimisation, see QUARIX_PART_DUMP) must be byte for byte
# the same. Cached machine code is keyed by that code; an address of one
# process named in it would make a program's code differ from run to run.
#   same_code.sh QUARIX SCRIPT.q...
set -u
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
quarix=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" XDG_CACHE_HOME="$work/.cache"
export QUARIX_CODE_CACHE=off
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
failed=0
for script in "$@"; do
  name=$(basename "$script" .q)
  for run in 1 2; do
    rm -f "$work/$run.ll"
    QUARIX_PART_DUMP="$work/$run.ll" "$quarix" --renderer=null "--output=$work/log" "$script" \
      >/dev/null 2>&1 </dev/null
  done
  if [ ! -s "$work/1.ll" ]; then
    echo "FAIL $name: no part was written"
    failed=1
  elif ! cmp -s "$work/1.ll" "$work/2.ll"; then
    echo "FAIL $name: the two processes compiled different code"
    diff "$work/1.ll" "$work/2.ll" | head -20
    failed=1
  else
    echo "ok   $name: $(grep -c '^define' "$work/1.ll") functions"
  fi
done
exit $failed
