#!/bin/bash
# %dat shows each table's time of change; %tst finds the record whose bytes were changed
# behind the table's back (its checksum no longer holds).
set -euo pipefail
[ "$MODE" = source ] || exit 0
run() { timeout 60 "$WINTELUN" --headless --drive C="$PWD" --screen-out "$1.screen" "$1" "{0}"; }
run dat
stamp=$(date -r objedn.rda '+%d.%m.%y %H:%M')
grep -q "^Poslední aktualizace: $stamp:[0-9][0-9]" dat.screen
[ "$(grep -c '^Poslední aktualizace: ' dat.screen)" = 2 ]
cp objedn.rda spatna.rda
cp objedn.rdf spatna.rdf
# Record 1, the only one still "nova" after the form edit, becomes "nove".
python3 - <<'PY'
data = bytearray(open("spatna.rda", "rb").read())
at = data.rindex(b"nova")
data[at + 3] = ord("e")
open("spatna.rda", "wb").write(bytes(data))
PY
run tst
grep -q '^bad 1.$' tst.txt
grep -q "^1 řádek chybný KS" tst.screen
