#!/usr/bin/env bash
# Sets up, builds and runs the bundled example application, then shows its log.
# With a display the window opens there and runs until Escape. Without one
# (a fresh machine) it runs on a virtual display of its own, where a short
# scripted visit moves the pointer, clicks, pauses and quits it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"
log=$(mktemp /tmp/quarix-hello.XXXXXX.log)
run=("$root/build/quarix" --renderer=auto --output="$log" "$root/examples/hello/start.q")
status=0
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  "${run[@]}" || status=$?
else
  echo "No display: running the example on a virtual display with a scripted visit."
  bash "$root/scripts/with-display.sh" bash -c '
    "$@" &
    engine=$!
    window=
    for _ in $(seq 1 200); do
      window=$(xdotool search --onlyvisible --class glimmerdesk 2>/dev/null | head -n 1)
      [ -n "$window" ] && break
      kill -0 "$engine" 2>/dev/null || break
      sleep 0.05
    done
    if [ -n "$window" ]; then
      sleep 1
      xdotool mousemove --window "$window" 120 90 click 1
      sleep 0.5
      echo "title now: $(xprop -id "$window" _NET_WM_NAME | cut -d= -f2-)"
      xdotool key space
      sleep 0.5
      xdotool key space
      sleep 1
      xdotool key Escape
    fi
    wait "$engine"
  ' run-example "${run[@]}" || status=$?
fi
cat "$log"
echo "(exit status $status; log in $log)"
exit "$status"
