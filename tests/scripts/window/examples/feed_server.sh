# Sourced by the data kiosk's setups: starts a loopback HTTP server on the
# example's folder and makes the kiosk's argument the address of the file
# named first (served as it is, whatever it holds; a missing one is 404).
python3 -u "$root/tests/net/loopback_server.py" "$root/examples/data_kiosk" >"$WORK/server.out" 2>&1 &
for _ in $(seq 1 200); do
  grep -q '^PORT ' "$WORK/server.out" && break
  sleep 0.05
done
port=$(sed -n 's/^PORT //p' "$WORK/server.out")
[ -n "$port" ] || { echo "the feed server did not start"; cat "$WORK/server.out"; false; }
script_args=("http://127.0.0.1:$port/file/$1")
