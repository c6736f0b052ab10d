#!/bin/bash
# %zuz over orders joined to their customers selects the same rows as SQLite's JOIN and
# WHERE over the same data: 3000 orders, some of customers that do not exist.
set -euo pipefail
awk 'BEGIN {
  split("Praha Brno Kolin Plzen Most", city, " ")
  split("nova hotova storno", state, " ")
  for (i = 1; i <= 150; i++) printf "%d,Zakaznik%d,%s\n", i, i, city[(i * 3) % 5 + 1] > "zakazn.csv"
  for (i = 1; i <= 3000; i++)
    printf "%d,%d,%d,%s\n", i, (i * 7) % 160 + 1, (i * 37) % 1000 * 100 + i % 100, state[(i * 11) % 3 + 1] > "objedn.csv"
}'
awk -F, 'BEGIN { print "_openw o, \"objedn.rda\"" }
  { printf ".setn o.cislo = %d\n.setn o.zakaznik = %d\n.setn o.castka = %d.%02d\n.sets o.stav = \"%s\"\n_write o, 0\n", $1, $2, int($3 / 100), $3 % 100, $4 }
  END { print "_close o" }' objedn.csv > load.cmd
awk -F, 'BEGIN { print "_openw z, \"zakazn.rda\"" }
  { printf ".setn z.id = %d\n.sets z.jmeno = \"%s\"\n.sets z.mesto = \"%s\"\n_write z, 0\n", $1, $2, $3 }
  END { print "_close z" }' zakazn.csv >> load.cmd
cat > select.cmd <<'CMD'
%zuz
objedn!zakazn(id=zakaznik)
(mesto = "Brno","Kolin" & castka > 500 | stav = "storno")
%
.open 1 zuz.txt
_openr s, "#$#000.rda"
.do(1 = 1)
_read s +
.if($nul = "n") .break
.write 1 s.cislo + " " + s.mesto | " " + s.castka
.end_do
_close s
.close 1
CMD
for p in load select; do timeout 300 "$WINTELUN" --headless --drive C="$PWD" --screen-out "$p.screen" "$p" "{0}"; done
sqlite3 data.db <<'SQL' > sqlite.txt
CREATE TABLE objedn (cislo INTEGER, zakaznik INTEGER, castka INTEGER, stav TEXT);
CREATE TABLE zakazn (id INTEGER, jmeno TEXT, mesto TEXT);
.mode csv
.import objedn.csv objedn
.import zakazn.csv zakazn
.mode list
.separator " "
SELECT o.cislo, z.mesto, printf('%d.%02d', o.castka / 100, o.castka % 100)
  FROM objedn o JOIN zakazn z ON z.id = o.zakaznik
  WHERE (z.mesto IN ('Brno', 'Kolin') AND o.castka > 50000) OR o.stav = 'storno'
  ORDER BY o.cislo;
SQL
tr -d '\r' < zuz.txt > zuz.lf
[ "$(wc -l < sqlite.txt)" -gt 500 ]
if ! cmp -s zuz.lf sqlite.txt; then diff zuz.lf sqlite.txt | head -20 >&2; exit 1; fi
