#!/usr/bin/env bash
# Writes src/startup_order.txt: the engine binary's functions that a short
# windowless program runs, in the order callgrind first meets them, then
# those that compiling loops, methods, strings and maps adds, cheaply and
# optimised (every function recompiled at its first call). The link places
# them together, so start-up touches a few megabytes of the binary's code
# instead of most of it, and a program that compiles touches a few more
# (each page fault maps the pages around it too).
# Run it after large changes to start-up; a stale list only costs memory:
# names it lacks are placed as before and names gone are ignored.
#   scripts/startup_order.sh [BUILD_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
quarix=$build/quarix
for tool in valgrind nm python3; do
  command -v "$tool" >/dev/null || { echo "startup_order.sh: $tool is missing" >&2; exit 2; }
done
[ -x "$quarix" ] || { echo "startup_order.sh: no engine at $quarix" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'PRINTLN 1\n' > "$work/start.q"
profile() {  # profile NAME [ENVIRONMENT...] -- SCRIPT ARGUMENTS...
  local name=$1
  shift
  local environment=()
  while [ "$1" != "--" ]; do environment+=("$1"); shift; done
  shift
  (cd "$work" && env QUARIX_CODE_CACHE=off "${environment[@]}" valgrind --tool=callgrind --demangle=no \
    --callgrind-out-file="$work/$name" "$quarix" --renderer=null "--output=$work/log" "$@" >/dev/null 2>&1)
}
# Start-up first: its functions come first in the list, as before.
profile profile.0 -- start.q
compiled=(text/text.q:300 strings/strings.q:2000 fib/fib.q:15 sieve/sieve.q:1 maps_str/maps_str.q:300)
profiles=("$work/profile.0")
for i in "${!compiled[@]}"; do
  entry=${compiled[$i]}
  profile "profile.$((i + 1))" QUARIX_TIERING=1 -- "$root/bench/${entry%%:*}" "${entry##*:}"
  profiles+=("$work/profile.$((i + 1))")
done
nm --defined-only "$quarix" | awk '$2 ~ /^[tTwW]$/ {print $3}' | sort -u > "$work/symbols"
python3 - "$work/symbols" "$root/src/startup_order.txt" "${profiles[@]}" <<'PY'
import re, sys
symbols, output, *profiles = sys.argv[1:]
known = set(open(symbols).read().split())
seen, ordered = set(), []
for profile in profiles:
    for line in open(profile):
        match = re.match(r'^c?fn=\(\d+\) (.*)$', line.rstrip('\n'))
        if match and match.group(1) in known and match.group(1) not in seen:
            seen.add(match.group(1))
            ordered.append(match.group(1))
open(output, 'w').write('\n'.join(ordered) + '\n')
print(f"{output}: {len(ordered)} functions")
PY
