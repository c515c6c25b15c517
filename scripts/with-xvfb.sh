#!/usr/bin/env bash
# Runs a command under a fresh Xvfb display (software OpenGL) and stops the
# server afterwards.
#   scripts/with-xvfb.sh COMMAND [ARGUMENTS...]
# The exit status is the command's. Without Xvfb: status 77 (a skip) with a
# message, or 1 when CI is set, so CI never skips silently.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: with-xvfb.sh COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "with-xvfb: Xvfb is not installed (run scripts/setup.sh)" >&2
    exit 1
  fi
  echo "with-xvfb: Xvfb is not installed; skipping $1" >&2
  exit 77
fi

number_file=$(mktemp)
# -displayfd: the server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -f "$number_file"
}
trap cleanup EXIT

for _ in $(seq 1 100); do
  [ -s "$number_file" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$number_file" ]; then
  echo "with-xvfb: Xvfb gave no display number" >&2
  exit 1
fi

export DISPLAY=":$(head -n1 "$number_file")"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
