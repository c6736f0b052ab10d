#!/bin/bash
# Eight stations share one table: each appends 2000 records and rewrites 2000 random records
# under the lock. No append and no rewrite may be lost, and every checksum holds. Then a
# station killed while it rewrites leaves no lock behind.
set -euo pipefail
[ "$MODE" = source ] || exit 0
run() { timeout 240 "$WINTELUN" --headless --drive C="$PWD" --screen-out "screen-$1.txt" "$@"; }
pids=()
for k in 1 2 3 4 5 6 7 8; do
  sed "s/STATION/$k/g" station.cmd > "st$k.cmd"
  run "st$k" & pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
python3 verify.py stanice.rda > result.txt
{
  echo "records 16000"
  for k in 1 2 3 4 5 6 7 8; do echo "station $k records 2000 counters 2001000 rewrites 2000"; done
} > result.expected
diff result.expected result.txt
"$WINTELUN" --table-info stanice.rda > /dev/null

"$WINTELUN" --headless --drive C="$PWD" --screen-out screen-killed.txt killed & victim=$!
trap 'kill -9 "$victim" 2>/dev/null || true' EXIT
sleep 2
kill -9 "$victim"
wait "$victim" 2>/dev/null || true
run after
printf 'lock 0\nappend y records 16001\n' | diff - <(tr -d '\r' < after.txt)
"$WINTELUN" --table-info stanice.rda > /dev/null
