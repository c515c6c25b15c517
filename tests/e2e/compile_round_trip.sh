#!/usr/bin/env bash
# "--compile" writes bitcode (magic BC C0 DE) and exits 255; running that
# file logs what running the source logs.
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

status=0
"$quarix" --renderer=null "--output=$work/compile.log" "--compile=$work/program.bc" "$script" || status=$?
[ "$status" = 255 ] || { echo "--compile exit status $status, expected 255"; failed=1; }
magic=$(head -c 4 "$work/program.bc" 2>/dev/null | od -An -tx1 | tr -d ' \n')
[ "$magic" = "4243c0de" ] || { echo "bitcode magic is '$magic'"; failed=1; }

"$quarix" --renderer=null "--output=$work/source.log" "$script"; source_status=$?
"$quarix" --renderer=null "--output=$work/bitcode.log" "$work/program.bc"; bitcode_status=$?
[ "$source_status" = "$bitcode_status" ] || { echo "exit status $bitcode_status from bitcode, $source_status from source"; failed=1; }
if ! diff -u <(tail -n +2 "$work/source.log") <(tail -n +2 "$work/bitcode.log"); then
  echo "the bitcode run logs differently from the source run"
  failed=1
fi
exit $failed
