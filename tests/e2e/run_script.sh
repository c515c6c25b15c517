#!/usr/bin/env bash
# Runs the engine on one script and compares its log and exit status.
#   run_script.sh QUARIX SCRIPT.q
# Expectations sit beside the script:
#   SCRIPT.log     the log without its first (version) line
#   SCRIPT.status  the exit status (default 0)
#   SCRIPT.args    extra command-line words, one per line, put before the script
set -u
quarix=$1
script=$2
base=${script%.q}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=(--renderer=null "--output=$work/log")
if [ -f "$base.args" ]; then
  while IFS= read -r word || [ -n "$word" ]; do
    args+=("${word//@WORK@/$work}")
  done < "$base.args"
fi

status=0
"$quarix" "${args[@]}" "$script" >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?

expected_status=0
[ -f "$base.status" ] && expected_status=$(tr -d '[:space:]' < "$base.status")

touch "$work/log"
version_line=$(head -n 1 "$work/log")
tail -n +2 "$work/log" > "$work/actual"

failed=0
case "$version_line" in
  "info: glimmerdesk version "*) ;;
  *) echo "first log line is not the version line: '$version_line'"; failed=1 ;;
esac
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
if ! diff -u "$base.log" "$work/actual"; then
  echo "log differs (- expected, + actual)"
  failed=1
fi
if [ $failed -ne 0 ]; then
  echo "--- stderr:"; cat "$work/stderr"
fi
exit $failed
