#!/usr/bin/env bash
# What a third process sees when two others talk: the parse lines a holder's
# malformed announcements bring at a witness engine, exactly; the holder's
# death reported by the peer that found it as the exact LOST_CHANNEL record
# (at a raw listener, tests/net/ipc_peer.py) and as a forgotten service (at
# the witness, which never sent anything itself).
#   three_processes.sh QUARIX
set -u
quarix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$work/run" "$work/run/quarix"
export XDG_RUNTIME_DIR="$work/run"
folder="$work/run/quarix"
cd "$work"
fail() { echo "three_processes: $*"; for f in "$work"/*.log "$work"/listener.txt; do echo "== $f"; cat "$f"; done; exit 1; }
# wait_for FILE PATTERN: up to 10 s for a line matching the pattern (grep -x).
wait_for() { for _ in $(seq 200); do grep -qx -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done; return 1; }

cat > witness.q <<'Q'
INT waited = 0
LOOP servicemanager.instance_count('clock') == 0 && waited < 400
sleep(25)
waited += 1
END
PRINTLN 'witness sees ', servicemanager.instance_count('clock')
waited = 0
LOOP servicemanager.instance_count('clock') == 1 && waited < 400
sleep(25)
waited += 1
END
PRINTLN 'witness sees ', servicemanager.instance_count('clock')
Q
# Empty names pass the name check but leave announcements without their
# second part.
cat > holder.q <<'Q'
servicemanager.register_service('')
servicemanager.register_singleton('')
servicemanager.register_service('clock')
sleep(10000)
Q
cat > finder.q <<'Q'
servicemanager.discover()
PRINTLN 'ready ', servicemanager.instance_count('clock')
sleep(1000)
PRINTLN 'sent ', servicemanager.send('clock', 'anyone')
Q

python3 "$here/ipc_peer.py" listen "$folder" "$work/listener.txt" &
listener=$!
"$quarix" --renderer=null --output="$work/witness.log" witness.q &
witness=$!
# Announcements reach only the channels that exist when they are made.
for _ in $(seq 200); do
  [ -S "$folder/glimmerdesk_p${witness}_i0" ] && [ -S "$folder/glimmerdesk_p${listener}_i0" ] && break
  sleep 0.05
done
"$quarix" --renderer=null --output="$work/holder.log" holder.q &
holder=$!
wait_for witness.log 'witness sees 1' || fail "the witness never learnt of the holder"
"$quarix" --renderer=null --output="$work/finder.log" finder.q &
finder=$!
wait_for finder.log 'ready 1' || fail "the finder did not learn of the holder"
kill -9 "$holder"
wait "$holder" 2>/dev/null
wait "$finder" || fail "the finder ended with $?"
grep -qx 'sent 0' finder.log || fail "the send to the killed holder must fail"
wait "$witness" || fail "the witness ended with $?"
grep -qx 'witness sees 0' witness.log || fail "the witness kept the lost channel"
kill "$listener"
wait "$listener"

holder_channel="glimmerdesk_p${holder}_i0"
grep -qx "1 LOST_CHANNEL:clock;$holder_channel," listener.txt || fail "no exact LOST_CHANNEL record at the listener"
grep -q '^BAD' listener.txt && fail "a malformed record reached the listener"
parse='fatal: OutofBandMessage parsing failed (length:1 < minSize:2), Message:'
grep -qxF "$parse$holder_channel;" witness.log || fail "the empty service's parse line"
grep -qx "fatal: OutofBandMessage parsing failed (length:1 < minSize:2), Message:[0-9]*;" witness.log ||
  fail "the empty singleton's parse line"
[ "$(grep -c '^fatal: ' witness.log)" = 2 ] || fail "parse lines beyond the two malformed announcements"
[ -z "$(ls -A "$folder")" ] || fail "channel files left: $(ls -A "$folder")"
echo "three_processes: ok"
