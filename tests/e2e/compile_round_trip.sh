#!/usr/bin/env bash
# "--compile" writes a compiled program (LLVM's bitcode wrapper, magic
# DE C0 17 0B) and exits 255; LLVM's own tools read that file; running it
# logs what running the source logs.
#   compile_round_trip.sh QUARIX SCRIPT.q
set -u
# The engine keeps its layers on the collected heap until the process ends;
# the leak checker cannot see into that heap, so it would report everything
# those layers hold.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
quarix=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
skipped=0

status=0
"$quarix" --renderer=null "--output=$work/compile.log" "--compile=$work/program.bc" "$script" || status=$?
[ "$status" = 255 ] || { echo "--compile exit status $status, expected 255"; failed=1; }
magic=$(head -c 4 "$work/program.bc" 2>/dev/null | od -An -tx1 | tr -d ' \n')
[ "$magic" = "dec0170b" ] || { echo "compiled program magic is '$magic'"; failed=1; }

# The digest after the bitcode must not stop LLVM's reader (llvm-19).
if command -v llvm-dis-19 >/dev/null; then
  if ! llvm-dis-19 -o "$work/program.ll" "$work/program.bc"; then
    echo "llvm-dis-19 cannot read the compiled program"
    failed=1
  elif ! grep -q '^define ' "$work/program.ll"; then
    echo "llvm-dis-19 read no function from the compiled program"
    failed=1
  fi
else
  [ -n "${CI:-}" ] && { echo "llvm-dis-19 missing (bash scripts/setup.sh)"; exit 1; }
  echo "llvm-dis-19 missing: the compiled program is not read by LLVM's tools"
  skipped=1
fi

"$quarix" --renderer=null "--output=$work/source.log" "$script"; source_status=$?
"$quarix" --renderer=null "--output=$work/bitcode.log" "$work/program.bc"; bitcode_status=$?
[ "$source_status" = "$bitcode_status" ] || { echo "exit status $bitcode_status from bitcode, $source_status from source"; failed=1; }
if ! diff -u <(tail -n +2 "$work/source.log") <(tail -n +2 "$work/bitcode.log"); then
  echo "the bitcode run logs differently from the source run"
  failed=1
fi
[ $failed -eq 0 ] && [ $skipped -eq 1 ] && exit 77
exit $failed
