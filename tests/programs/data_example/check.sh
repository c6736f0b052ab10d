#!/bin/bash
# The example of table access: the first run creates and fills the table, each run sells one.
set -euo pipefail
[ "$MODE" = source ] || exit 0
examples="$(cd "$(dirname "$0")/../../../examples" && pwd)"
cp "$examples/zbozi.cmd" "$examples/zbozi.rdf" .
for left in 11 10; do
  timeout 60 "$WINTELUN" --headless --drive C="$PWD" --screen-out screen.txt zbozi
  grep -q "Sold one pears: $left left (record 2)" screen.txt
done
grep -q "3. plums, price 0.75, in stock 400" screen.txt
"$WINTELUN" --table-info zbozi.rda > /dev/null
