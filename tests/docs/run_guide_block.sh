#!/usr/bin/env bash
# Runs one script of the user's guide and compares its log with the one
# written beside it, as the end-to-end cases are run.
#   run_guide_block.sh QUARIX GUIDE NAME plain|window
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quarix=$1 guide=$2 name=$3 kind=$4
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
python3 "$here/guide_blocks.py" write "$guide" "$name" "$folder"
if [ "$kind" = window ]; then
  runner=$here/../e2e/run_window_script.sh
else
  runner=$here/../e2e/run_script.sh
fi
status=0
"$runner" "$quarix" "$folder/$name" || status=$?
exit $status
