#!/usr/bin/env bash
# The data classes against the system's own tools, both ways:
#  - database_sqlite reads what the sqlite3 CLI wrote (64-bit integers
#    whole, NULL, reals, texts) and the CLI reads what we wrote, after
#    "PRAGMA integrity_check"; a database another process holds ends a
#    "timeout" of 1 s within 2 s;
#  - xml_node's element counts, texts and attributes against
#    `xmllint --xpath`, and its lines for broken documents against xmlwf.
#   compare_tools.sh QUARIX
set -u
quarix=$1
for tool in sqlite3 xmllint xmlwf; do
  if ! command -v "$tool" >/dev/null; then
    [ -n "${CI:-}" ] && { echo "compare_tools: $tool missing (bash scripts/setup.sh)"; exit 1; }
    echo "compare_tools: $tool missing, skipped"; exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share"
export LANG=C.UTF-8 LC_ALL=
cd "$work"
failed=0
# Runs the engine on NAME.q with the scratch folder as its last argument;
# the log without its version line goes to NAME.out.
engine() {
  "$quarix" --renderer=null --output="$work/$1.log" "$work/$1.q" "$work" </dev/null >/dev/null 2>&1
  tail -n +2 "$work/$1.log" > "$work/$1.out"
}
same() {
  if ! diff -u "$2" "$3"; then echo "compare_tools: $1 differs (- expected, + ours)"; failed=1; fi
}

# --- SQLite, the CLI's file read by us.
sqlite3 cli.db "CREATE TABLE t (i INTEGER, n, r REAL, s TEXT);
INSERT INTO t VALUES (4294967301, NULL, 2.5, 'héllo'), (-4294967301, NULL, -0.125, 'it''s'),
  (2147483647, NULL, 1e300, ''), (2147483648, 7, 0.0, 'x'), (-2147483648, NULL, 3.0, 'y'),
  (-2147483649, NULL, 1.5, 'z');"
cat > sqlite_read.q <<'Q'
STRING work = program.args[length(program.args) - 1] + "/"
INSTANCE database_sqlite cli
END
cli.filename = work + "cli.db"
VAR rows[][] = cli.select("SELECT i, n, r, s FROM t ORDER BY rowid")
INT k = 0
LOOP k < length(rows)
  PRINTLN rows[k]["i"], "|", rows[k]["n"], "|", rows[k]["r"], "|", rows[k]["s"]
  k += 1
END
Q
engine sqlite_read
# The CLI's own view, with its NULL and empty text as we print them.
sqlite3 -separator '|' cli.db "SELECT i, coalesce(n, '(null)'), r, CASE WHEN s = '' THEN '(null)' ELSE s END FROM t ORDER BY rowid" |
  sed 's/|1.0e+300|/|1e+300|/; s/|0.0|/|0|/; s/|3.0|/|3|/' > sqlite_read.expected
same "reading the CLI's file" sqlite_read.expected sqlite_read.out

# --- SQLite, our file read by the CLI.
cat > sqlite_write.q <<'Q'
STRING work = program.args[length(program.args) - 1] + "/"
INSTANCE database_sqlite ours
END
ours.filename = work + "ours.db"
ours.exec("CREATE TABLE t (i INTEGER, n, r REAL, s TEXT)")
INT64 wide = 4294967301
VAR p[]
p[0] = wide
p[1] = -wide
p[2] = 2.5
p["s"] = "héllo'); DROP TABLE t; --"
ours.exec("INSERT INTO t (i, n, r, s) VALUES (?1, NULL, ?3, :s)", p)
ours.exec("INSERT INTO t (i, n, r, s) VALUES (?2, NULL, -0.125, 'plain')", p)
ours.exec("CREATE INDEX ti ON t (s); DELETE FROM t WHERE i = 0; VACUUM")
ours.close()
Q
engine sqlite_write
cat > sqlite_write.expected <<'E'
ok
4294967301|integer|NULL|2.5|'héllo''); DROP TABLE t; --'
-4294967301|integer|NULL|-0.125|'plain'
E
sqlite3 ours.db "PRAGMA integrity_check; SELECT quote(i), typeof(i), quote(n), quote(r), quote(s) FROM t ORDER BY rowid;" \
  > sqlite_write.cli 2>&1
same "the CLI reading our file" sqlite_write.expected sqlite_write.cli
[ -s sqlite_write.out ] && { echo "compare_tools: writing logged:"; cat sqlite_write.out; failed=1; }

# --- SQLite, a database another process holds: "timeout" 1 waits about a
# second, then takes the error path (it once retried for ever).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" - "$work/busy.db" <<'P' &
import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("CREATE TABLE t (i)")
c.execute("BEGIN EXCLUSIVE")
open(sys.argv[1] + ".held", "w").close()
time.sleep(60)  # killed once the engine is done
P
holder=$!
for _ in $(seq 100); do [ -f busy.db.held ] && break; sleep 0.05; done
cat > sqlite_busy.q <<'Q'
STRING work = program.args[length(program.args) - 1] + "/"
INSTANCE database_sqlite db
END
db.filename = work + "busy.db"
db.timeout = 1
PRINTLN "waiting"
db.exec("INSERT INTO t VALUES (1)")
PRINTLN "done"
Q
# The wait is timed from the script's line before the statement to its
# line after it: the engine's own start (slow in a sanitizer build) is not
# part of it.
log_has() { grep -q "^$1\$" "$work/sqlite_busy.log" 2>/dev/null; }
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$quarix" --renderer=null --output="$work/sqlite_busy.log" "$work/sqlite_busy.q" "$work" </dev/null >/dev/null 2>&1 &
busy_engine=$!
until log_has waiting || ! kill -0 $busy_engine 2>/dev/null; do sleep 0.01; done
start=$(date +%s%N)
until log_has done || ! kill -0 $busy_engine 2>/dev/null; do sleep 0.01; done
spent=$((($(date +%s%N) - start) / 1000000))
wait $busy_engine
tail -n +2 "$work/sqlite_busy.log" | grep -v '^waiting$' > sqlite_busy.out
kill $holder 2>/dev/null; wait $holder 2>/dev/null
printf 'error: unable to execute statement(s): database is locked\ndone\n' > sqlite_busy.expected
same "a held database" sqlite_busy.expected sqlite_busy.out
if [ $spent -lt 900 ] || [ $spent -ge 2000 ]; then
  echo "compare_tools: timeout 1 ended after $spent ms (wanted 1 to 2 s)"; failed=1
fi

# --- XML: counts, texts and attributes against xmllint.
cat > doc.xml <<'X'
<?xml version="1.0"?>
<catalog>
  <book id="1"><title>Alpha</title>one<note/>two</book>
  <book id="2" lang="en"><title>Beta &amp; Gamma</title><![CDATA[<raw> & ]]>&#233;</book>
  <shelf id="s"><book id="3"><title>Nested é</title></book>
    <note id="n2">a
b</note></shelf>
</catalog>
X
tags="catalog book title note shelf"
{
  echo 'STRING work = program.args[length(program.args) - 1] + "/"'
  echo 'INSTANCE xml_node doc'
  echo 'END'
  echo 'PRINTLN "loaded ", doc.load(work + "doc.xml")'
  echo 'INT k = 0'
  for tag in $tags; do
    echo "xml_node found_$tag[] = doc.get_elements_by_tagname(\"$tag\")"
    echo "PRINTLN \"count $tag \", length(found_$tag)"
    echo 'k = 0'
    echo "LOOP k < length(found_$tag)"
    echo "  PRINTLN \"$tag \", k, \" [\", found_$tag[k].text, \"] id=\", found_$tag[k].get_attribute(\"id\")"
    echo '  k += 1'
    echo 'END'
  done
} > xml_counts.q
engine xml_counts
# One XPath value: xmllint ends it with a newline of its own; the value's
# own trailing newlines are kept.
xpath() {
  local v
  v=$(xmllint --xpath "$1" doc.xml 2>/dev/null; echo x)
  v=${v%x}
  printf '%s' "${v%$'\n'}"
}
{
  echo "loaded 1"
  for tag in $tags; do
    count=$(xpath "count(//$tag)")
    echo "count $tag $count"
    for ((i = 1; i <= count; i++)); do
      text=""
      pieces=$(xpath "count((//$tag)[$i]/text())")
      for ((j = 1; j <= pieces; j++)); do text+=$(xpath "string((//$tag)[$i]/text()[$j])"; echo x); text=${text%x}; done
      id=$(xpath "string((//$tag)[$i]/@id)")
      printf '%s %d [%s] id=%s\n' "$tag" $((i - 1)) "${text:-(null)}" "${id:-(null)}"
    done
  done
} > xml_counts.expected
same "xml_node against xmllint" xml_counts.expected xml_counts.out

# --- XML: broken documents give Expat's text and line as xmlwf reports them.
printf '<a><b></a>' > broken1.xml
printf '<a>\n<b>\n' > broken2.xml
printf '<a/>\n<b/>' > broken3.xml
printf '<a>\n&nope;</a>' > broken4.xml
printf '<a x="1"\n x="2"/>' > broken5.xml
printf '<a>\n\n<1/></a>' > broken6.xml
printf '<a x="1' > broken7.xml
printf '\n<?xml version="1.0"?><a/>' > broken8.xml
printf '<?xml version="1.0" encoding="no-such"?><a/>' > broken9.xml
printf '<a>\n\n\n</b>' > broken10.xml
{
  echo 'STRING work = program.args[length(program.args) - 1] + "/"'
  for n in 1 2 3 4 5 6 7 8 9 10; do
    echo "INSTANCE xml_node d$n"
    echo 'END'
    echo "PRINTLN \"broken$n \", d$n.load(work + \"broken$n.xml\")"
  done
} > xml_broken.q
engine xml_broken
for n in 1 2 3 4 5 6 7 8 9 10; do
  xmlwf "broken$n.xml" | sed -n 's/^[^:]*:\([0-9]*\):[0-9]*: \(.*\)$/warning: \2 at line \1/p'
  echo "broken$n 0"
done > xml_broken.expected
same "broken documents against xmlwf" xml_broken.expected xml_broken.out


exit $failed
