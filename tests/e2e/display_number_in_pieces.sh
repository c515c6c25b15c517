#!/usr/bin/env bash
# On a loaded machine Xvfb's display number can reach scripts/with-display.sh
# in pieces, the read's wait ending between them. A stand-in Xvfb starts the
# real server and hands its number on one character at a time with pauses
# longer than that wait; the engine must still open its window on that
# server. (A number cut short named another test's server, or none, and the
# start ended with "couldn't create window.")
#   display_number_in_pieces.sh QUARIX
set -u
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
root=$(cd "$(dirname "$0")/../.." && pwd)
quarix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
real_xvfb=$(command -v Xvfb) || {
  echo "Xvfb is not installed (bash scripts/setup.sh)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export REAL_XVFB=$real_xvfb WORK=$work XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" \
  XDG_CACHE_HOME="$work/.cache"

mkdir "$work/bin"
cat > "$work/bin/Xvfb" <<'STANDIN'
#!/usr/bin/env bash
# Xvfb's arguments, its -displayfd answered slowly.
fd=
args=()
while [ $# -gt 0 ]; do
  if [ "$1" = -displayfd ]; then fd=$2; shift 2; continue; fi
  args+=("$1")
  shift
done
exec {inner}<> <(:)
"$REAL_XVFB" -displayfd "$inner" "${args[@]}" &
server=$!
trap 'kill $server 2>/dev/null; wait $server; exit 0' TERM
read -r number <&"$inner"
echo "$number" > "$WORK/number"
for ((i = 0; i < ${#number}; i++)); do
  printf '%s' "${number:i:1}" >&"$fd"
  sleep 0.3
done
printf '\n' >&"$fd"
wait $server
STANDIN
chmod +x "$work/bin/Xvfb"

cat > "$work/opened.q" <<'SCRIPT'
METHOD on_tick()
PRINTLN "window opened"
system.quit()
END
SCRIPT

cat > "$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
echo "$DISPLAY" > "$WORK/display"
cd "$WORK" && "$1" --renderer=auto "--output=$WORK/log" opened.q >"$WORK/stdout" 2>"$WORK/stderr" </dev/null
INNER
chmod +x "$work/inner.sh"

failed=0
PATH="$work/bin:$PATH" "$root/scripts/with-display.sh" "$work/inner.sh" "$quarix" || {
  echo "the start failed; stderr:"
  cat "$work/stderr" 2>/dev/null
  failed=1
}
if [ "$(cat "$work/display" 2>/dev/null)" != ":$(cat "$work/number" 2>/dev/null)" ]; then
  echo "DISPLAY was '$(cat "$work/display" 2>/dev/null)', the server's number $(cat "$work/number" 2>/dev/null)"
  failed=1
fi
if ! grep -qx "window opened" "$work/log" 2>/dev/null; then
  echo "the window did not open; log:"
  cat "$work/log" 2>/dev/null
  cat "$work/stderr" 2>/dev/null
  failed=1
fi
exit $failed
