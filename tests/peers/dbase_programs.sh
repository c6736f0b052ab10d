#!/bin/bash
# dBase tables between TELUN programs and Python's dbf and dbfread modules: files written by
# the peer (dBase III with memos in code page 852, FoxPro in 1250) read by a program with the
# same values, Czech letters included; a table written by a program read back by dbfread.
set -euo pipefail
wintelun=$(realpath "$1")
python=/usr/bin/python3
$python -c 'import dbf, dbfread' 2>/dev/null || { echo "python3-dbf or python3-dbfread missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
$python - <<'PY'
import dbf
for name, kind, cp in (('zbozi3', 'db3', 'cp852'), ('zbozifp', 'fp', 'cp1250')):
    t = dbf.Table(name + '.dbf', 'NAZEV C(20); CENA N(10,2); POZN M', dbf_type=kind, codepage=cp)
    t.open(dbf.READ_WRITE)
    t.append(('Žluťoučký kůň', 12.5, 'úpěl ďábelské ódy'))
    t.append(('Čaj', 3.25, 'zelený'))
    t.close()
PY
printf '\xef\xbb\xbf' >main.cmd
cat >>main.cmd <<'TEL'
.open8 1 out.txt
_openr a, "zbozi3.dbf"
_openr b, "zbozifp.dbf"
.setn i = 1
.do(i <= 2)
_read a, i
_read b, i
.write 1 a.nazev | "|" + a.cena + "|" + a.pozn
.write 1 b.nazev | "|" + b.cena + "|" + b.pozn
.inc i
.end_do
_close a, b
.; A table written by the program, its structure from cena.rdf.
_openrw d, "nova.dbf", "cena.rdf"
.sets d.nazev = "Repa"
.setn d.cena = 7.5
_write d, 0
.cl d
.close 1
TEL
printf '20 6\r\nnazev 2 2 0 20 58 20 32\r\ncena 4 12 200 4 32 9 32\r\n$\r\n' >cena.rdf
"$wintelun" --headless --drive "C=$work" main 'C:\' 2>err || { cat err >&2; exit 1; }
want='Žluťoučký kůň|12.50|úpěl ďábelské ódy
Žluťoučký kůň|12.50|úpěl ďábelské ódy
Čaj|3.25|zelený
Čaj|3.25|zelený'
got=$(tr -d '\r' <out.txt | sed 's/ *|/|/g; s/ *$//')
[ "$got" = "$want" ] || { echo "read:"; echo "$got"; echo "instead of:"; echo "$want"; exit 1; } >&2
back=$($python -c "from dbfread import DBF; print([(r['nazev'].strip(), float(r['cena'])) for r in DBF('nova.dbf')])")
[ "$back" = "[('Repa', 7.5)]" ] || { echo "dbfread read $back" >&2; exit 1; }
echo "dBase between programs and Python: ok"
