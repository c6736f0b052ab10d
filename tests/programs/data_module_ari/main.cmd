.; %ari: a conditional arithmetic block over the selected records: conditions per line, each
.; line seeing the values the lines before it stored; a value that does not fit, an unknown
.; field and a bad expression leave the table as it was.
.open8 1 out.txt
_openw z, "zbozi.rda"
.sets z.nazev = "cukr"
.setn z.cena = 10
.setn z.pocet = 2
_write z, 0
.sets z.nazev = "čaj"
.setn z.cena = 55
.setn z.pocet = 7
_write z, 0
.sets z.nazev = "chléb"
.setn z.cena = 32.9
.setn z.pocet = 0
_write z, 0
_close z
%ari
zbozi (pocet > 0)
cena = cena * 1.1
(cena > 20) nazev = nazev | "!"
pocet = pocet + cena
%
.write 1 "ari " + $nul + " " + $exstat
.gosub .list
copy zbozi.rda pred.rda
.onerr .e1
%ari
zbozi
pocet = 99999999999
%
.e1:
.write 1 "too big " + $filerr
%ari
zbozi
barva = 1
%
.write 1 "unknown field " + $nul
.onerr .e2
ari zbozi|cena = cena +* 2
.e2:
.write 1 "bad expression " + $filerr
.close 1
.exit
.list:
_openr z, "zbozi.rda"
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 "  " + z.nazev | " " + z.cena + " " + z.pocet
.end_do
_close z
.return
