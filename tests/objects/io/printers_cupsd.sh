#!/usr/bin/env bash
# The printer methods against a print server of the case's own: a private
# cupsd on a socket in a scratch folder, with one raw queue writing to a
# file. The engine's answers are checked against lpstat and the bytes the
# queue wrote; a disabled queue must read as offline.
#   printers_cupsd.sh QUARIX
set -u
quarix=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in cupsd lpadmin lpstat cupsdisable; do
  if ! command -v "$tool" > /dev/null && [ ! -x "/usr/sbin/$tool" ]; then
    echo "printers_cupsd: $tool is missing (scripts/setup.sh installs cups)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
  fi
done
export PATH="$PATH:/usr/sbin"
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work"/conf "$work"/spool/tmp "$work"/cache "$work"/state "$work"/log "$work"/run "$work"/out
# The queue's file is written by the server's unprivileged user.
chmod 1777 "$work"/out "$work"/spool/tmp
chmod 755 "$work"
# The server's programs, with a backend of the case's own that writes each
# job's bytes to the file its device address names (a raw queue has no
# filter, and the server's own file device writes nothing then).
mkdir -p "$work/bin"
for entry in /usr/lib/cups/*; do ln -s "$entry" "$work/bin/"; done
rm "$work/bin/backend"
mkdir "$work/bin/backend"
cat > "$work/bin/backend/casefile" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct casefile "Unknown" "the case file"'; exit 0; fi
out=${DEVICE_URI#casefile:}
printf '%s' "$3" > "$out.title"
if [ -n "$6" ]; then cat "$6" > "$out"; else cat > "$out"; fi
BACKEND
chmod 755 "$work/bin" "$work/bin/backend" "$work/bin/backend/casefile"
socket=$work/run/cups.sock
cat > "$work/conf/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$work/conf/cups-files.conf" <<CONF
ServerRoot $work/conf
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/spool/tmp
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
ServerBin $work/bin
CONF
cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" &
server_pid=$!
for _ in $(seq 1 100); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { echo "printers_cupsd: the server did not start"; cat "$work/log/error_log" 2>/dev/null; exit 1; }
export CUPS_SERVER=$socket
lpadmin -p quarix_raw -E -v "casefile:$work/out/printed" -m raw 2> /dev/null || { echo "printers_cupsd: lpadmin failed"; exit 1; }
lpadmin -d quarix_raw || exit 1

run_engine() {  # run_engine SCRIPT_TEXT -> the log without its version line
  printf '%s\n' "$1" > "$work/case.q"
  rm -f "$work/log.txt"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" HOME="$work" \
    "$quarix" --renderer=null --output="$work/log.txt" "$work/case.q" || echo "engine exit $?"
  tail -n +2 "$work/log.txt"
}
failures=0
expect() {
  if [ "$2" != "$3" ]; then
    echo "printers_cupsd: $1:"; echo "  got      [$2]"; echo "  expected [$3]"
    failures=$((failures + 1))
  fi
}

got=$(run_engine 'PRINTLN "default ", io.default_printer()
PRINTLN "printers ", join(io.enum_printers(), ",")
PRINTLN "status ", io.printer_status("quarix_raw")
PRINTLN "unknown [", io.printer_status("no-such-queue"), "] [", io.printer_status("../jobs"), "]"
PRINTLN "print ", io.print_string("quarix_raw", "héllo printer")')
expect "first run" "$got" "default quarix_raw
printers quarix_raw
status Ready
unknown [(null)] [(null)]
print 1"
expect "lpstat's default" "$(lpstat -d)" "system default destination: quarix_raw"
for _ in $(seq 1 100); do [ -s "$work/out/printed" ] && break; sleep 0.1; done
expect "bytes printed" "$(cat "$work/out/printed" 2>/dev/null)" "héllo printer"
expect "the job's title" "$(cat "$work/out/printed.title" 2>/dev/null)" "My Document"
expect "lpstat's queues" "$(lpstat -e)" "quarix_raw"

cupsdisable quarix_raw || exit 1
case $(lpstat -p quarix_raw) in *disabled*) ;; *) echo "printers_cupsd: lpstat does not show the queue disabled"; failures=$((failures + 1)) ;; esac
got=$(run_engine 'PRINTLN "status ", io.printer_status("quarix_raw")')
expect "disabled" "$got" "status PRINTER_STATUS_OFFLINE"

lpadmin -x quarix_raw || exit 1
got=$(run_engine 'PRINTLN "printers [", join(io.enum_printers(), ","), "] [", io.default_printer(), "]"')
expect "no queues" "$got" "warning: GetDefaultPrinterW failed.
printers [(null)] [(null)]"
[ $failures -eq 0 ] || { cat "$work/log/error_log" 2>/dev/null; exit 1; }
echo "printers_cupsd: the engine agrees with the server"
