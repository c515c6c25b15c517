#!/usr/bin/env bash
# Sets up, builds and runs the bundled example application, then shows its log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"
log=$(mktemp /tmp/quarix-hello.XXXXXX.log)
status=0
"$root/build/quarix" --renderer=null --output="$log" "$root/examples/hello/start.q" || status=$?
cat "$log"
echo "(exit status $status; log in $log)"
exit "$status"
