.; %tri: a table sorted in Czech order by name, equal names by price descending; the key
.; is stored so that a key search finds its records; a missing table, an unknown field and
.; an empty key list leave the table as it is.
.open8 1 out.txt
_openw z, "zbozi.rda"
.sets z.nazev = "zelí"
.setn z.cena = 8
.setn z.pocet = 1
_write z, 0
.sets z.nazev = "cukr"
.setn z.cena = 10
.setn z.pocet = 2
_write z, 0
.sets z.nazev = "chléb"
.setn z.cena = 32.9
.setn z.pocet = 3
_write z, 0
.sets z.nazev = "Čočka"
.setn z.cena = 41
.setn z.pocet = 4
_write z, 0
.sets z.nazev = "hrách"
.setn z.cena = 28
.setn z.pocet = 5
_write z, 0
.sets z.nazev = "šunka"
.setn z.cena = 199
.setn z.pocet = 6
_write z, 0
.sets z.nazev = "čaj"
.setn z.cena = 55
.setn z.pocet = 7
_write z, 0
.sets z.nazev = "cukr"
.setn z.cena = 25.5
.setn z.pocet = 8
_write z, 0
_close z
%tri
zbozi
nazev,cena-
%
.write 1 "sorted " + $nul + " " + $exstat
_openr z, "zbozi.rda"
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 z.nazev | " " + z.cena + " " + z.pocet
.end_do
_close z
.; The same in one line, into another table, descending by count.
tri zbozi.rda|pocet-|podle.rda
_openr p, "podle.rda"
_read p +
.write 1 "first by count " + p.pocet + " of " + $stav
_close p
copy zbozi.rda pred.rda
%tri
zbozi
nazev,barva
%
.write 1 "unknown field " + $nul
.onerr .e1
%tri
zbozi
,
%
.e1:
.write 1 "empty key list " + $filerr
.onerr .e2
%tri
chybi
nazev
%
.e2:
.write 1 "missing table " + $filerr
.close 1
