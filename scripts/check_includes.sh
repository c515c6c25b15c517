#!/usr/bin/env bash
# Fails when a source file includes a folder above its own layer, or when a
# file outside src/platform/ includes the Linux implementations directly.
#   scripts/check_includes.sh [ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# The layers, lowest first. A file may include its own folder and the folders
# listed before it; a folder's sub-folders (back ends) share its layer, and
# the longest listed prefix names a file's folder. The runtime library's
# families other than core form one layer and may include one another. The
# compiler's folders follow its pipeline (src/compiler/README.md). The
# 3-D scene's records sit below the renderers, which draw them; text and
# shapes build their geometry through the 3-D scene's builder and their
# classes derive from the drawable and picture classes.
layers=(
  platform
  support
  script
  compiler/grammar
  compiler/binding
  compiler/linker
  compiler/cache
  compiler/tiers
  compiler/jit
  compiler/codegen
  objects/core
  net
  assets
  images
  objects
  window
  scene3d/records
  renderers
  scene3d
  scene
  pictures
  text
  shapes
  media
  web
  data
  host
)

# The layer index of a path under src/ (a folder or a header), or -1.
layer_of() {
  local path=$1 best=-1 best_len=0 i
  for i in "${!layers[@]}"; do
    local layer=${layers[$i]}
    if [[ $path == "$layer" || $path == "$layer"/* ]] && ((${#layer} > best_len)); then
      best=$i
      best_len=${#layer}
    fi
  done
  echo "$best"
}

failures=0
while IFS= read -r file; do
  rel=${file#"$root"/src/}
  own=-1
  [[ $rel == */* ]] && own=$(layer_of "$(dirname "$rel")")
  while IFS= read -r included; do
    if [[ $included == platform/linux/* && $rel != platform/* ]]; then
      echo "check_includes: src/$rel includes $included (only src/platform/ may)"
      failures=$((failures + 1))
      continue
    fi
    ((own < 0)) && continue
    target=$(layer_of "$included")
    if ((target > own)); then
      echo "check_includes: src/$rel (layer ${layers[$own]}) includes $included (layer ${layers[$target]}, above it)"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort)

# Tests use the platform layer through its interfaces too, except the tests of
# the Linux implementations themselves.
while IFS= read -r file; do
  rel=${file#"$root"/}
  [[ $rel == tests/platform/* ]] && continue
  if grep -q '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/linux/' "$file"; then
    echo "check_includes: $rel includes platform/linux/ (only src/platform/ and tests/platform/ may)"
    failures=$((failures + 1))
  fi
done < <(find "$root/tests" "$root/bench" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) 2>/dev/null | sort)

if ((failures > 0)); then
  echo "check_includes: $failures include(s) break the layering"
  exit 1
fi
echo "check_includes: layering holds"
