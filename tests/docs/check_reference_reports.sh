#!/usr/bin/env bash
# check_reference.sh against copies of the committed reference: passes on an
# exact copy, and fails on a copy with a page changed, one missing and one
# extra, naming each of the three.
#   check_reference_reports.sh WRITER NOTES COMMITTED_FOLDER
set -euo pipefail
writer=$1
notes=$2
committed=$3
check=$(dirname "$0")/check_reference.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$committed" "$work/same"
bash "$check" "$writer" "$notes" "$work/same" >"$work/same.out" || {
  echo "FAIL: an exact copy is reported out of date:"
  cat "$work/same.out"
  exit 1
}
cp -r "$committed" "$work/stale"
echo "- \`added_by_hand: int\`" >>"$work/stale/box.md"
rm "$work/stale/torus.md"
echo "# gone" >"$work/stale/removed_class.md"
if bash "$check" "$writer" "$notes" "$work/stale" >"$work/stale.out"; then
  echo "FAIL: a stale copy passes"
  exit 1
fi
status=0
for line in "page box.md differs" "missing page torus.md" "extra page removed_class.md"; do
  if ! grep -qF "check_reference: $line" "$work/stale.out"; then
    echo "FAIL: the report does not say \"$line\""
    status=1
  fi
done
((status == 0)) || cat "$work/stale.out"
exit $status
