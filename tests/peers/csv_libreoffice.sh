#!/bin/bash
# %csv against LibreOffice and Python's csv module: an export (Czech letters, quotes,
# separators inside fields, empty fields) read by both with the same values, and CSV that
# LibreOffice wrote (with `,` and with `;`) imported with the same values.
set -euo pipefail
wintelun=$(realpath "$1")
python=/usr/bin/python3
command -v soffice >/dev/null || { echo "LibreOffice (soffice) missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '31 6\r\nnazev 2 2 0 20 58 20 32\r\npopis 2 12 0 30 58 30 32\r\ncena 4 27 200 4 32 9 32\r\ndatum 10 29 0 4 32 10 32\r\n$\r\n' >zbozi.rdf
cp zbozi.rdf zpet1.rdf
cp zbozi.rdf zpet2.rdf
printf '\xef\xbb\xbf' >main.cmd
cat >>main.cmd <<'TEL'
.sets q = char(34)
_openw z, "zbozi.rda"
.sets z.nazev = "Žluťoučký kůň"
.sets z.popis = "řekl " + q + "ahoj" + q + "; pak, nic"
.setn z.cena = 12.5
.setn z.datum = 73270
_write z, 0
.sets z.nazev = "čaj; zelený"
.sets z.popis = ""
.setn z.cena = -3.25
.setn z.datum = 0
_write z, 0
_close z
csv e|zbozi|zbozi.csv
csv i,|zpet1|lo_comma.csv
csv i|zpet2|lo_semicolon.csv
.open8 1 out.txt
_openr a, "zpet1.rda"
_openr b, "zpet2.rda"
.do(1 = 1)
_read a +
.if($nul = "n") .break
_read b +
.write 1 a.nazev | "|" + a.popis | "|" + a.cena + "|" + a.datum
.write 1 b.nazev | "|" + b.popis | "|" + b.cena + "|" + b.datum
.end_do
.close 1
TEL
# First the export alone (the program's imports need LibreOffice's files).
head -n 14 main.cmd >first.cmd
"$wintelun" --headless --drive "C=$work" first 'C:\' 2>err || { cat err >&2; exit 1; }
want="[['nazev', 'popis', 'cena', 'datum'], ['Žluťoučký kůň', 'řekl \"ahoj\"; pak, nic', '12.50', '18.12.2026'], ['čaj; zelený', '', '-3.25', '']]"
got=$($python -c "import csv; print(list(csv.reader(open('zbozi.csv', encoding='utf-8', newline=''), delimiter=';')))")
[ "$got" = "$want" ] || { echo "python read: $got"; echo "instead of:  $want"; exit 1; } >&2
# LibreOffice reads our file (every column as text, so that it keeps the values as written)
# and writes it again, once with `,` and once with `;`.
lo="soffice -env:UserInstallation=file://$work/lo --headless"
$lo --infilter="CSV:59,34,76,1,1/2/2/2/3/2/4/2" --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1" --outdir comma zbozi.csv >/dev/null 2>&1
$lo --infilter="CSV:59,34,76,1,1/2/2/2/3/2/4/2" --convert-to "csv:Text - txt - csv (StarCalc):59,34,76,1" --outdir semi zbozi.csv >/dev/null 2>&1
cp comma/zbozi.csv lo_comma.csv
cp semi/zbozi.csv lo_semicolon.csv
got=$($python -c "import csv; print(list(csv.reader(open('lo_comma.csv', encoding='utf-8', newline=''))))")
[ "$got" = "$want" ] || { echo "LibreOffice read: $got"; echo "instead of:       $want"; exit 1; } >&2
"$wintelun" --headless --drive "C=$work" main 'C:\' 2>err || { cat err >&2; exit 1; }
back='Žluťoučký kůň|řekl "ahoj"; pak, nic|12.50|73270
Žluťoučký kůň|řekl "ahoj"; pak, nic|12.50|73270
čaj; zelený||-3.25|0
čaj; zelený||-3.25|0'
got=$(tr -d '\r' <out.txt)
[ "$got" = "$back" ] || { echo "imported:"; echo "$got"; echo "instead of:"; echo "$back"; exit 1; } >&2
echo "CSV between programs, Python and LibreOffice: ok"
