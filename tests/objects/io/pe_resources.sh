#!/usr/bin/env bash
# Builds a module of resources with the resource compiler and the linker,
# then checks the engine's reading of it against an independent reader's
# listing (types, names and sizes in file order) and the source files.
#   pe_resources.sh QUARIX
set -u
quarix=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in x86_64-w64-mingw32-windres x86_64-w64-mingw32-ld peres cpp base64; do
  if ! command -v "$tool" > /dev/null; then
    echo "pe_resources: $tool is missing (scripts/setup.sh installs it)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/resources/* "$work"/
cd "$work" || exit 1
x86_64-w64-mingw32-windres --preprocessor=cpp fixture.rc -O coff -o fixture.o || exit 1
x86_64-w64-mingw32-ld --dll -e 0 -o fixture.dll fixture.o || exit 1
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$quarix" --renderer=null --output="$work/log" resources.q
status=$?
[ $status -eq 0 ] || { echo "engine exit $status"; cat "$work/log"; exit 1; }
failures=0
expect() {  # expect LABEL ACTUAL EXPECTED
  if [ "$2" != "$3" ]; then
    echo "pe_resources: $1: got [$2], expected [$3]"
    failures=$((failures + 1))
  fi
}
line() { grep -m1 "^$1" "$work/log" | sed "s/^$1//"; }

# The independent listing: "TYPE NAME LANG (N bytes)", ids in hex, the
# standard types by their names.
peres -l fixture.dll | grep -v '^DEBUG' > listing
ours_type() {
  case $1 in
    RT_RCDATA) echo "#10" ;;
    RT_VERSION) echo "#16" ;;
    [0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]) echo "#$((16#$1))" ;;
    *) echo "$1" ;;
  esac
}
types=""
declare -A names first_size
while read -r type name language size _; do
  t=$(ours_type "$type")
  n=$(ours_type "$name")
  case ",$types," in *",$t,"*) ;; *) types=${types:+$types,}$t ;; esac
  case ",${names[$t]:-}," in *",$n,"*) continue ;; esac
  names[$t]=${names[$t]:+${names[$t]},}$n
  first_size["$t $n"]=${size#(}
done < listing
expect "types" "$(line 'types ')" "$types"
for t in TEXT "#10" "#16"; do
  expect "names of $t" "$(line "names $t ")" "${names[$t]:-}"
done
for key in "TEXT GREETING" "#10 HELLO" "#10 #7" "#16 #1"; do
  bytes=$(line "bytes $key " | base64 -d | wc -c)
  expect "size of $key" "$bytes" "${first_size[$key]:-?}"
done
expect "HELLO bytes" "$(line 'bytes #10 HELLO ' | base64 -d | od -An -tx1)" "$(od -An -tx1 < hello.txt)"
expect "#7 bytes" "$(line 'bytes #10 #7 ' | base64 -d | od -An -tx1)" "$(od -An -tx1 < blob.bin)"
expect "neutral GREETING" "$(line 'bytes TEXT GREETING ' | base64 -d | od -An -tx1)" "$(od -An -tx1 < greeting.txt)"
expect "version record" "$(line 'bytes #16 #1 ' | base64 -d | tr -d '\0' | grep -ac VS_VERSION_INFO)" "1"
expect "text" "$(line 'text ')" "héllo wörld"
expect "unicode" "$(line 'unicode ')" "Grüße"
expect "missing" "$(line 'missing ')" "[(null)] [(null)]"
expect "not a module" "$(line 'not a module ')" "[(null)]"
expect "no file" "$(line 'no file ')" "[(null)]"
grep -q "LoadLibrary failed with error 8: Exec format error" log || { echo "pe_resources: no ENOEXEC line"; failures=$((failures + 1)); }
grep -q "LoadLibrary failed with error 2: No such file or directory" log || { echo "pe_resources: no ENOENT line"; failures=$((failures + 1)); }
[ $failures -eq 0 ] || { cat listing; cat log; exit 1; }
echo "pe_resources: the engine agrees with the listing"
