#!/bin/bash
# The example of table access: the first run creates and fills the table, each run sells one.
set -euo pipefail
[ "$MODE" = source ] || exit 0
examples="$(cd "$(dirname "$0")/../../../examples" && pwd)"
cp "$examples/zbozi.cmd" "$examples/zbozi.rdf" "$examples/sklad.cmd" .
for left in 11 10; do
  timeout 60 "$WINTELUN" --headless --drive C="$PWD" --screen-out screen.txt zbozi
  grep -q "Sold one pears: $left left (record 2)" screen.txt
done
grep -q "3. plums, price 0.75, in stock 400" screen.txt
"$WINTELUN" --table-info zbozi.rda > /dev/null
# The selection example over the same table.
timeout 60 "$WINTELUN" --headless --drive C="$PWD" --screen-out screen.txt sklad
grep -q "Goods with more than 10 in stock: 2, prices 0.75 to 12.50" screen.txt
grep -q "Cheaper than 15: 2 kinds, 430 pieces" screen.txt

# The example application browses its customer table in the grid: Ctrl+P prints the grid.
cp "$examples/start.cmd" "$examples/zakaznik.rdf" .
printf 'Tester<CR><CR><CCP><CR><ESC><CR>' > start.keys
timeout 60 "$WINTELUN" --headless --drive C="$PWD" --keys start.keys --screen-out screen.txt start 2>/dev/null
grep -q '^Cerna Marie  *Praha  *602 909 808  *310000.00$' grd.lst
