#!/usr/bin/env bash
# Fails when the committed script reference differs from what the reference
# writer makes of the built-in types now, showing the difference.
#   check_reference.sh WRITER COMMITTED.md
set -euo pipefail
writer=$1
committed=$2
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
"$writer" "$fresh"
if ! diff -u "$committed" "$fresh"; then
  echo "check_reference: $committed is out of date; refresh it with:"
  echo "  cmake --build build --target quarix_reference && build/quarix_reference docs/reference.md"
  exit 1
fi
