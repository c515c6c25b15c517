# Sourced by the tests that check which libraries a program loads:
#   quarix=... ; source loader_trace.sh
# gives a work folder with XDG folders of its own ($work, removed at exit),
# failed=0, and run_traced NAME, which runs $work/NAME.q under the loader's
# trace (its log in $work/NAME.log), marks a bad exit status as a failure
# and sets $loaded to the libraries the loader initialised, one a line.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Elsewhere than x86-64 the engine loads its libraries at start, as it always did.
if [ "$(uname -m)" != x86_64 ]; then
  echo "deferred libraries are built for x86-64 only; skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" XDG_CACHE_HOME="$work/.cache"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
failed=0

run_traced() {
  local name=$1 status=0
  (cd "$work" && LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/$name.loader" "$quarix" --renderer=null \
    "--output=$work/$name.log" "$name.q") >/dev/null 2>&1 || status=$?
  [ "$status" = 0 ] || { echo "$name: exit status $status"; failed=1; }
  loaded=$(cat "$work/$name.loader".* 2>/dev/null | grep -oE "calling init: [^ ]+" | sed 's/calling init: //' | sort -u)
}
