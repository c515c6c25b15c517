#!/usr/bin/env bash
# A program that opens no window, fetches nothing and touches no database,
# JSON, XML, MIDI, picture or package loads none of the libraries for them:
# they load on their first call.
#   deferred_libraries.sh QUARIX
set -u
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
quarix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# Elsewhere than x86-64 the engine loads them at start, as it always did.
if [ "$(uname -m)" != x86_64 ]; then
  echo "deferred libraries are built for x86-64 only; skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" XDG_CACHE_HOME="$work/.cache"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
cat > "$work/start.q" <<'SCRIPT'
STRING name = "records"
INT total = 0
INT i = 0
LOOP i < 10
  total += i
  i += 1
END LOOP
PRINTLN name + " " + total
SCRIPT

failed=0
status=0
(cd "$work" && LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader" "$quarix" --renderer=null "--output=$work/log" start.q) \
  >/dev/null 2>&1 || status=$?
[ "$status" = 0 ] || { echo "exit status $status"; failed=1; }
grep -q "^records 45$" "$work/log" || { echo "the program's line is missing:"; cat "$work/log"; failed=1; }
loaded=$(cat "$work"/loader.* 2>/dev/null | grep -oE "calling init: [^ ]+" | sed 's/calling init: //' | sort -u)
[ -n "$loaded" ] || { echo "the loader reported nothing"; failed=1; }
unwanted=$(printf '%s\n' "$loaded" | grep -E "/lib(X11|xcb|GL|GLX|GLdispatch|GLEW|Xi|Xtst|Xrandr|Xfixes|Xss|curl|ssl|gnutls|krb5|sqlite3|jsoncpp|expat|smf|glib-2\.0|png16|jpeg|bz2|zstd)[.-]" || true)
if [ -n "$unwanted" ]; then
  echo "loaded by a program that needs none of them:"
  printf '  %s\n' $unwanted
  failed=1
fi
exit $failed
