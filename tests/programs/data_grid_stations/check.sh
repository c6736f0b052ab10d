#!/bin/bash
# Two stations edit record 1 of one table: station B rewrites it while station A has it
# changed in the grid. A's write is refused (status 42) with B's record shown; B's value stays.
set -euo pipefail
[ "$MODE" = source ] || exit 0
rm -f grd.lst
: > nokeys
run() { timeout 60 "$WINTELUN" --headless --drive C="$PWD" --keys nokeys --screen-out "screen-$1.txt" "$@" 2>"err-$1.txt"; }
run b & b=$!
run a
wait "$b"
printf 'b wrote y\n' | diff - <(tr -d '\r' < b.txt)
printf 'Novak 111.00\n' | diff - <(tr -d '\r' < a.txt)
grep -q 'mezitím změnila jiná stanice' err-a.txt
# The screen A printed after the refusal shows B's value in record 1.
grep -q 'Novak *111.00' grd.lst
"$WINTELUN" --table-info kli.rda > /dev/null
