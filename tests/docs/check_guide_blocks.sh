#!/usr/bin/env bash
# The guide's block reader on a fixture holding one good script and each
# fault it must report: the faults and their lines, and the files it writes
# for the good script (its log and status, a file beside it).
#   check_guide_blocks.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
fixture=$here/guide_fixture/faults.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
status=0
python3 "$here/guide_blocks.py" check "$fixture" > "$work/faults" || status=$?
[ "$status" = 1 ] || { echo "check ended with status $status, expected 1"; failed=1; }
sed "s|$fixture|FIXTURE|" "$work/faults" | diff -u "$here/guide_fixture/faults.out" - || { echo "faults differ"; failed=1; }
python3 "$here/guide_blocks.py" write "$fixture" good "$work" || failed=1
printf 'PRINTLN load_string("words.txt")\n' | cmp -s - "$work/good.q" || { echo "good.q differs"; failed=1; }
printf 'two words\n' | cmp -s - "$work/good.log" || { echo "good.log differs"; failed=1; }
printf '0\n' | cmp -s - "$work/good.status" || { echo "good.status differs"; failed=1; }
printf 'two words\n' | cmp -s - "$work/words.txt" || { echo "words.txt differs"; failed=1; }
if python3 "$here/guide_blocks.py" write "$fixture" nothing_such "$work" 2>/dev/null; then
  echo "writing a script that is not there succeeded"
  failed=1
fi
exit $failed
