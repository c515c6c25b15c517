#!/usr/bin/env bash
# Runs the engine with a real window on a display of its own and compares
# its log and exit status; input comes through XTest.
#   run_window_script.sh QUARIX NAME
# Beside the files of run_script.sh (NAME.q, NAME.log, NAME.status,
# NAME.args with @WORK@, @ROOT@, @SCRIPT@ and @NO_SCRIPT@; the renderer
# defaults to "auto" here):
#   NAME.setup   bash sourced before the engine starts, with $WORK, $root
#                and $quarix (the engine): it may make files the arguments
#                name and start helpers in the background (ended with the
#                case); the words it puts in the array script_args follow
#                the arguments
#   NAME.wm      present: an openbox window manager runs on the display
#   NAME.display present: no display is made; DISPLAY is set to its
#                content (unset when it is empty)
#   NAME.input   bash run once the window exists, with $WINDOW (its id),
#                $WORK and wait_log TEXT [COUNT] (waits until the log has
#                COUNT lines, one by default, containing TEXT), map_keys
#                KEYSYM... (gives keys the US layout lacks key codes of
#                their own before they are typed), probe_until WANTED
#                X,Y... (prints the points' colours once they are WANTED,
#                the lines tests/e2e/probe_pixels.py prints, or after 10 s)
#                and $root (the source tree); what it
#                prints is compared with NAME.out
# Without Xvfb or xdotool the case is skipped, or fails when CI is set.
set -u
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ "${1:-}" != "--inner" ] && [ -f "$2.display" ]; then
  wanted=$(tr -d '[:space:]' < "$2.display")
  if [ -z "$wanted" ]; then unset DISPLAY; else export DISPLAY=$wanted; fi
  set -- --inner "$@"
fi
if [ "${1:-}" != "--inner" ]; then
  for tool in Xvfb xdotool xprop xwininfo xwd xmodmap python3; do
    if ! command -v "$tool" >/dev/null; then
      echo "run_window_script: $tool is missing (bash scripts/setup.sh)"
      [ -n "${CI:-}" ] && exit 1
      exit 77
    fi
  done
  wm=()
  [ -f "$2.wm" ] && wm=(--wm)
  exec "$root/scripts/with-display.sh" "${wm[@]}" "$0" --inner "$@"
fi
shift
quarix=$1
base=$2
work=$(mktemp -d)
# Helpers a setup left running end with the case.
trap 'helpers=$(jobs -p); [ -n "$helpers" ] && kill $helpers 2>/dev/null; rm -rf "$work"' EXIT
export WORK=$work XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" XDG_CACHE_HOME="$work/.cache"
# Its message channel too: parallel cases must not see each other as peers
# (a query from one is answered to every other, and one that just ended
# makes the answer's send fail in a case that never asked).
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

script_args=()
if [ -f "$base.setup" ]; then
  source "$base.setup" || { echo "the setup failed"; exit 1; }
fi

args=(--renderer=auto "--output=$work/log")
script_placed=0
if [ -f "$base.args" ]; then
  while IFS= read -r word || [ -n "$word" ]; do
    [ "$word" = "@SCRIPT@" ] && script_placed=1
    if [ "$word" = "@NO_SCRIPT@" ]; then
      script_placed=1
      continue
    fi
    word=${word//@WORK@/$work}
    word=${word//@ROOT@/$root}
    args+=("${word//@SCRIPT@/$base.q}")
  done < "$base.args"
fi
[ $script_placed -eq 1 ] || args+=("$base.q")
args+=("${script_args[@]}")

# Waits are bounded by time, not by turns: under a loaded sanitizer run a
# turn of the loop itself can take far longer than its sleep.
wait_log() {
  local wanted=${2:-1} deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(grep -cF -- "$1" "$work/log" 2>/dev/null)" -ge "$wanted" ] 2>/dev/null && return 0
    sleep 0.05
  done
  echo "wait_log: '$1' never appeared $wanted time(s)" >&2
  return 1
}

# xdotool types a key the layout lacks by mapping a spare key code to it for
# the press and back after it; an engine that reads the press late (a loaded
# machine, a sanitizer build) finds the mapping gone and gets another key or
# none. Mapped once before typing, each such key is an ordinary one. The
# engine takes the new mapping with the server's notice of it, long before
# the first press.
map_keys() {
  local spare=() keysym code
  mapfile -t spare < <(xmodmap -pke | awk '$1 == "keycode" && NF == 3 {print $2}' | tail -n "$#")
  [ ${#spare[@]} -ge $# ] || { echo "map_keys: no spare key codes" >&2; return 1; }
  for keysym in "$@"; do
    code=${spare[0]}
    spare=("${spare[@]:1}")
    xmodmap -e "keycode $code = $keysym $keysym" || return 1
  done
  sleep 0.5
}

# On a loaded machine the first frame or a tween's end may come later than
# any sleep: a look at the window waits for the colours it wants, for 10 s.
probe_until() {
  local wanted=$1 got= deadline=$((SECONDS + 10))
  shift
  while :; do
    got=$(xwd -silent -id "$WINDOW" | python3 "$root/tests/e2e/probe_pixels.py" "$@")
    if [ "$got" = "$wanted" ] || [ $SECONDS -ge $deadline ]; then break; fi
    sleep 0.1
  done
  echo "$got"
}

(cd "$work" && exec "$quarix" "${args[@]}") >"$work/stdout" 2>"$work/stderr" </dev/null &
engine=$!
failed=0
if [ -f "$base.input" ]; then
  WINDOW=
  deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    WINDOW=$(xdotool search --onlyvisible --pid "$engine" --class glimmerdesk 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && break
    kill -0 "$engine" 2>/dev/null || break
    sleep 0.05
  done
  export WINDOW
  if [ -z "$WINDOW" ]; then
    echo "the window never appeared"
    failed=1
  else
    (source "$base.input") >"$work/out" 2>"$work/input-errors" || { echo "the input script failed"; cat "$work/input-errors"; failed=1; }
  fi
fi

# The script ends itself (a quit after its last check); a hung engine fails.
status=
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
  if ! kill -0 "$engine" 2>/dev/null; then
    wait "$engine"
    status=$?
    break
  fi
  sleep 0.05
done
if [ -z "$status" ]; then
  kill -9 "$engine" 2>/dev/null
  echo "the engine did not end"
  status=timeout
fi

expected_status=0
[ -f "$base.status" ] && expected_status=$(tr -d '[:space:]' < "$base.status")
touch "$work/log"
# The renderer's start-up lines name the machine's driver and time GLEW's
# start, and whether web pages run sandboxed depends on the machine: they
# are not the script's to compare (the sandbox's line is shown instead).
# The work folder's name reads @WORK@, and the milliseconds the transfer
# library's failed connections took ("... after 0 ms: ...", more on a busy
# machine) read @MS@.
grep -h -E '^warning: browser: web pages run without' "$work/log"
tail -n +2 "$work/log" | grep -v -E '^info: (OpenGL |GLEW )|^warning: browser: web pages run without' |
  sed -E -e "s|$work|@WORK@|g" -e 's/ after [0-9]+ ms: / after @MS@ ms: /' > "$work/actual"
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
if ! diff -u "$base.log" "$work/actual"; then
  echo "log differs (- expected, + actual)"
  failed=1
fi
if [ -f "$base.out" ] && ! diff -u "$base.out" "$work/out"; then
  echo "input script output differs (- expected, + actual)"
  failed=1
fi
if [ $failed -ne 0 ]; then
  echo "--- stderr:"; cat "$work/stderr"
fi
exit $failed
