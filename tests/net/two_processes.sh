#!/usr/bin/env bash
# Two engine processes on one private runtime folder: discovery, counts,
# sends, the singleton rule (the later one ends with status 0, at once), a
# killed peer's channel, and a folder left clean.
#   two_processes.sh QUARIX
set -u
quarix=$1
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
cd "$work"
fail() { echo "two_processes: $*"; for f in "$work"/*.log; do echo "== $f"; cat "$f"; done; exit 1; }

cat > holder.q <<'Q'
servicemanager.register_service('clock')
servicemanager.register_singleton('solo')
sleep(3000)
PRINTLN 'holder done'
Q
cat > later.q <<'Q'
servicemanager.discover()
PRINTLN servicemanager.instance_count('*'), ' ', servicemanager.instance_count('clock')
PRINTLN servicemanager.send('clock', 'hi')
servicemanager.register_singleton('solo')
sleep(2000)
PRINTLN 'later still here'
Q
cat > orphan.q <<'Q'
servicemanager.discover()
PRINTLN 'ready ', servicemanager.instance_count('clock')
sleep(1000)
PRINTLN servicemanager.send('clock', 'anyone')
PRINTLN servicemanager.instance_count('clock')
Q

"$quarix" --renderer=null --output="$work/holder.log" holder.q &
holder=$!
sleep 0.5
start=$(date +%s%N)
"$quarix" --renderer=null --output="$work/later.log" later.q
status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" = 0 ] || fail "the later singleton ended with $status"
[ "$elapsed" -lt 1800 ] || fail "the later singleton took ${elapsed} ms to end"
grep -qx '1 1' later.log || fail "discovery counts"
grep -qx '1' later.log || fail "send to clock"
grep -q 'later still here' later.log && fail "the later singleton went on"

"$quarix" --renderer=null --output="$work/orphan.log" orphan.q &
orphan=$!
# The holder dies once the orphan has learnt of it.
for _ in $(seq 100); do grep -q '^ready' orphan.log 2>/dev/null && break; sleep 0.05; done
grep -qx 'ready 1' orphan.log || fail "the orphan did not learn of the holder"
kill -9 "$holder"
wait "$holder" 2>/dev/null
wait "$orphan"
grep -qx 'error: sendto failed with error 111: Connection refused' orphan.log || fail "the refused send's line"
[ "$(tail -n 2 orphan.log | head -n 1)" = 0 ] || fail "send to a killed peer must fail"
[ "$(tail -n 1 orphan.log)" = 0 ] || fail "the killed peer's service must be forgotten"
[ -z "$(ls -A "$work/run/quarix")" ] || fail "channel files left: $(ls -A "$work/run/quarix")"
echo "two_processes: ok"
