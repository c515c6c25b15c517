#!/usr/bin/env bash
# Builds the engine and its tests with ThreadSanitizer (clang) and runs the
# tests that run threads of their own (ctest label "threads", chosen in
# tests/CMakeLists.txt). Every report fails the stage, whichever process
# gave it: the reports are gathered in one folder and printed at the end.
#   scripts/tsan.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-tsan}")
shift || true
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} bash "$root/scripts/build.sh" "$build" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARIX_TSAN=ON "$@"

reports="$build/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Reports from uninstrumented libraries are suppressed (one reason per entry
# in the file); a report goes to the folder, and the process that gave it
# ends with a failing status.
# Some cases ask for more memory than there is on purpose: the allocator
# answers them with null, as the C runtime's does.
export TSAN_OPTIONS="suppressions=$root/scripts/tsan_suppressions.txt log_path=$reports/report second_deadlock_stack=1 allocator_may_return_null=1 ${TSAN_OPTIONS:-}"

# Cases whose outcome depends on timing that the sanitizer's slowdown (five
# to fifteen times) changes: the sound cases compare what was played with
# when it was asked for, raw_mouse the order of raw and core pointer
# events, group_capture clicks and drag_out a drag against frames,
# file_dialogs waits for the dialog under a time limit, net_two_processes
# bounds the time a second start takes to end. They run, and their reports
# count, but a differing outcome is only printed.
timing='^(audio_script/|window_script/window/(raw_mouse|scene/group_capture|drag_out|file_dialogs)$|net_two_processes$)'

count=$(ctest --test-dir "$build" -L threads -N | sed -n 's/^Total Tests: //p')
unchecked=$(ctest --test-dir "$build" -L threads -R "$timing" -N | sed -n 's/^Total Tests: //p')
echo "tsan: $count tests labelled threads ($unchecked of them with their outcome unchecked)"
status=0
# Half the cores unless told (TSAN_TEST_JOBS): the sanitizer's threads are
# slower and hungrier than the plain build's, and the windowed tests each
# run a display server.
jobs=${TSAN_TEST_JOBS:-$(( ($(nproc) + 1) / 2 ))}
ctest --test-dir "$build" -L threads -E "$timing" --output-on-failure -j "$jobs" ||
  { status=$?; python3 "$root/scripts/failed_tails.py" "$build"; }
ctest --test-dir "$build" -L threads -R "$timing" -j "$jobs" ||
  echo "tsan: some timing-bound cases differed under the sanitizer (not a failure; their reports still count)"

mapfile -t found < <(find "$reports" -type f | sort)
if [ ${#found[@]} -gt 0 ]; then
  echo "tsan: ${#found[@]} process(es) gave reports:" >&2
  for report in "${found[@]}"; do
    echo "---- $report" >&2
    head -n 60 "$report" >&2
  done
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "tsan: $count tests passed with no reports"
fi
exit "$status"
