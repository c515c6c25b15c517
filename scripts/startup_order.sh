#!/usr/bin/env bash
# Writes src/startup_order.txt: the engine binary's functions that a short
# windowless program runs, in the order callgrind first meets them. The link
# places them together, so start-up touches a few megabytes of the binary's
# code instead of most of it (each page fault maps the pages around it too).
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
(cd "$work" && valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/profile" \
  "$quarix" --renderer=null "--output=$work/log" start.q >/dev/null 2>&1)
nm --defined-only "$quarix" | awk '$2 ~ /^[tTwW]$/ {print $3}' | sort -u > "$work/symbols"
python3 - "$work/profile" "$work/symbols" "$root/src/startup_order.txt" <<'PY'
import re, sys
profile, symbols, output = sys.argv[1:]
known = set(open(symbols).read().split())
seen, ordered = set(), []
for line in open(profile):
    match = re.match(r'^c?fn=\(\d+\) (.*)$', line.rstrip('\n'))
    if match and match.group(1) in known and match.group(1) not in seen:
        seen.add(match.group(1))
        ordered.append(match.group(1))
open(output, 'w').write('\n'.join(ordered) + '\n')
print(f"{output}: {len(ordered)} functions")
PY
