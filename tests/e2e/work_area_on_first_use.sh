#!/usr/bin/env bash
# With a display, SYSTEM asks the X server for the work area only when a
# program first uses it: a program that never does neither loads the X
# library nor connects, and one that does reads the screen's area (no window
# manager publishes a smaller one here). Run on a display of its own:
#   work_area_on_first_use.sh QUARIX   (under scripts/with-display.sh)
set -u
quarix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if [ -z "${DISPLAY:-}" ]; then
  echo "no display (run under scripts/with-display.sh)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
source "$(dirname "$0")/loader_trace.sh"

cat > "$work/unused.q" <<'SCRIPT'
PRINTLN system.window_size.x
SCRIPT
run_traced unused
grep -q "^800$" "$work/unused.log" || { echo "unused: the program's line is missing:"; cat "$work/unused.log"; failed=1; }
if printf '%s\n' "$loaded" | grep -qE "/libX11[.-]"; then
  echo "unused: the X library was loaded by a program that never reads the work area"
  failed=1
fi

# Read by a member and by an index path into the other, then written and
# read back: the written value stays.
cat > "$work/used.q" <<'SCRIPT'
PRINTLN system.workarea_size.x, " ", system.workarea_height
PRINTLN system.workarea_x, " ", system.workarea_position.y
system.workarea_width = 17
PRINTLN system.workarea_size.x
SCRIPT
run_traced used
expected=$'1280 1024\n0 0\n17'
actual=$(grep -vE "^(info|warning):" "$work/used.log")
if [ "$actual" != "$expected" ]; then
  echo "used: expected"; printf '%s\n' "$expected"; echo "got"; cat "$work/used.log"
  failed=1
fi
printf '%s\n' "$loaded" | grep -qE "/libX11[.-]" || { echo "used: the X library was never loaded"; failed=1; }
exit $failed
