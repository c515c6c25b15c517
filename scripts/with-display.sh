#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb server (Mesa's
# software OpenGL), and with --wm an openbox window manager on it. Both
# are stopped when the command ends; its exit status is returned.
#   scripts/with-display.sh [--wm] COMMAND [ARGUMENTS...]
# A missing server or window manager is status 77 (a skip) with a message,
# or 1 when CI is set, so CI never skips silently.
set -u
missing() {
  echo "with-display: $1 is not installed (bash scripts/setup.sh)" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
}
with_wm=0
if [ "${1:-}" = "--wm" ]; then with_wm=1; shift; fi
command -v Xvfb >/dev/null || missing Xvfb
[ $with_wm -eq 0 ] || command -v openbox >/dev/null || missing openbox

# What the server says goes to a file of its own, shown when the command
# fails or the server ends before it.
server_log=$(mktemp)
trap 'rm -f "$server_log"' EXIT

# A display number nobody uses: Xvfb picks it and writes it to a pipe.
# Servers started at the same moment can race for one number; the loser
# exits and is started again. Auto-repeat is off ("-r"): on a loaded
# machine a key held a moment too long between XTest's press and release
# would otherwise repeat, and tests compare every key event.
start_xvfb() {
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset -r >>"$server_log" 2>&1 &
  xvfb_pid=$!
  # A read that times out keeps what it had read: on a loaded machine the
  # wait can end between the digits of "10", and the rest arrives with the
  # next read. Dropping the first part named display 0, another test's.
  number=
  for _ in $(seq 1 100); do
    part=
    if read -r -t 0.1 part <&"$display_fd"; then number+=$part; break; fi
    number+=$part
    kill -0 "$xvfb_pid" 2>/dev/null || break
  done
  exec {display_fd}<&-
  [[ "$number" =~ ^[0-9]+$ ]] && return 0
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  return 1
}
started=0
for _ in 1 2 3 4 5; do
  if start_xvfb; then started=1; break; fi
  sleep 0.$((RANDOM % 5 + 1))
done
if [ $started -eq 0 ]; then
  echo "with-display: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number" LIBGL_ALWAYS_SOFTWARE=1
wm_pid=
if [ $with_wm -eq 1 ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  # The window manager is up once it announces itself on the root window.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
fi
status=0
"$@" || status=$?
server_gone=0
kill -0 "$xvfb_pid" 2>/dev/null || server_gone=1
if [ $server_gone -eq 1 ] || [ $status -ne 0 ]; then
  [ $server_gone -eq 1 ] && echo "with-display: the X server on $DISPLAY ended before the command did" >&2
  if [ -s "$server_log" ]; then
    echo "--- X server output:" >&2
    tail -n 40 "$server_log" >&2
  fi
fi
[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
