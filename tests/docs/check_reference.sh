#!/usr/bin/env bash
# Fails when the committed script reference differs from what the reference
# writer makes of the built-in types now: names each page that differs
# (with the difference), is missing or is extra.
#   check_reference.sh WRITER NOTES COMMITTED_FOLDER
set -euo pipefail
writer=$1
notes=$2
committed=$3
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
"$writer" "$notes" "$fresh"
stale=0
for page in "$fresh"/*.md; do
  name=$(basename "$page")
  if [[ ! -f $committed/$name ]]; then
    echo "check_reference: missing page $name"
    stale=1
  elif ! cmp -s "$committed/$name" "$page"; then
    echo "check_reference: page $name differs:"
    diff -u "$committed/$name" "$page" || true
    stale=1
  fi
done
if [[ -d $committed ]]; then
  for page in "$committed"/*; do
    [[ -e $page ]] || continue
    name=$(basename "$page")
    if [[ ! -f $fresh/$name ]]; then
      echo "check_reference: extra page $name"
      stale=1
    fi
  done
fi
if ((stale)); then
  echo "check_reference: $committed is out of date; refresh it with:"
  echo "  cmake --build build --target reference_pages"
  exit 1
fi
