#!/usr/bin/env bash
# A program that opens no window, fetches nothing and touches no database,
# JSON, XML, MIDI, picture, package, sound, CD or font loads none of the libraries
# for them: they load on their first call.
#   deferred_libraries.sh QUARIX
set -u
quarix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$(dirname "$0")/loader_trace.sh"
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

run_traced start
grep -q "^records 45$" "$work/start.log" || { echo "the program's line is missing:"; cat "$work/start.log"; failed=1; }
[ -n "$loaded" ] || { echo "the loader reported nothing"; failed=1; }
unwanted=$(printf '%s\n' "$loaded" | grep -E "/lib(X11|xcb|GL|GLX|GLdispatch|GLEW|Xi|Xtst|Xrandr|Xfixes|Xss|curl|ssl|gnutls|krb5|sqlite3|jsoncpp|expat|smf|glib-2\.0|png16|jpeg|bz2|zstd|openal|avformat|avcodec|avutil|swresample|freetype|fontconfig|brotli[a-z]*|SoundTouchDll|kissfft-float|tag|cdio|swscale|v4l2|v4lconvert|crypto|gif)[.-]" || true)
if [ -n "$unwanted" ]; then
  echo "loaded by a program that needs none of them:"
  printf '  %s\n' $unwanted
  failed=1
fi
# Model imports (Assimp) load with the first model of another format.
if printf '%s\n' "$loaded" | grep -qE "/libassimp[.-]"; then
  echo "loaded by a program that imports no model: libassimp"
  failed=1
fi
exit $failed
