#!/usr/bin/env bash
# Runs the engine on one script and compares its log and exit status.
#   run_script.sh QUARIX NAME
# The files of one case sit side by side:
#   NAME.q       the script (optional when the arguments name none)
#   NAME.log     the log without its first (version) line
#   NAME.status  the exit status (default 0)
#   NAME.env     NAME=VALUE lines, set for the engine (a time zone, say);
#                @ROOT@ and @WORK@ as in NAME.args
#   NAME.args    command-line words, one per line, put before the script;
#                @SCRIPT@ stands for the script's path (then it is not
#                added at the end), @WORK@ for the scratch folder and
#                @ROOT@ for the source tree; @NO_SCRIPT@ passes no script
#                and starts the engine in the script's folder
# Otherwise the engine starts in the scratch folder.
set -u
# The engine keeps its layers on the collected heap until the process ends;
# the leak checker cannot see into that heap, so it would report everything
# those layers hold.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
quarix=$1
base=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
script=$base.q
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What a script stores for the user (the registry file, say) stays in the
# scratch folder.
export XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" XDG_CACHE_HOME="$work/.cache"
# QUARIX_SUITE_CACHE_HOME names one cache folder every case shares, with the
# compiled-code cache on: run the suite twice on it to see that programs
# taken from the cache print what compiled ones print.
if [ -n "${QUARIX_SUITE_CACHE_HOME:-}" ]; then
  export XDG_CACHE_HOME=$QUARIX_SUITE_CACHE_HOME
  unset QUARIX_CODE_CACHE
fi
# Its message channel too: parallel cases must not see each other as peers.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

args=(--renderer=null "--output=$work/log")
script_placed=0
start_folder=$work
if [ -f "$base.args" ]; then
  while IFS= read -r word || [ -n "$word" ]; do
    [ "$word" = "@SCRIPT@" ] && script_placed=1
    if [ "$word" = "@NO_SCRIPT@" ]; then
      script_placed=1
      start_folder=$(dirname "$script")
      continue
    fi
    word=${word//@WORK@/$work}
    word=${word//@ROOT@/$root}
    args+=("${word//@SCRIPT@/$script}")
  done < "$base.args"
fi
[ $script_placed -eq 1 ] || args+=("$script")

environment=()
if [ -f "$base.env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line//@WORK@/$work}
    [ -n "$line" ] && environment+=("${line//@ROOT@/$root}")
  done < "$base.env"
fi

status=0
(cd "$start_folder" && exec env "${environment[@]}" "$quarix" "${args[@]}") >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?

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
