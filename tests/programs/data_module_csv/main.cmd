.; %csv: a table written as CSV with `;` and with `,` (quotes, separators inside fields,
.; empty fields, Czech letters), CSV read back by its header's names; a value that does not
.; fit, and a selection that matches nothing, change nothing.
.open8 1 out.txt
_openw z, "zbozi.rda"
.sets z.nazev = "čaj"
.sets q = char(34)
.sets z.popis = "zelený; " + q + "sypaný" + q
.setn z.cena = 55
.setn z.datum = 73270
_write z, 0
.sets z.nazev = "Čočka"
.sets z.popis = ""
.setn z.cena = 41.5
.setn z.datum = 0
_write z, 0
.sets z.nazev = "chléb, žitný"
.sets z.popis = "s kmínem"
.setn z.cena = 32.9
.setn z.datum = 73270
_write z, 0
_close z
%csv
e
zbozi
zbozi.csv
%
.write 1 "export " + $nul + " " + $exstat
csv e,|zbozi.rda|carky.csv
.write 1 "export , " + $exstat
%csv
i
nove
nove.csv
%
.write 1 "import " + $nul + " " + $exstat
_openr n, "nove.rda"
.do(1 = 1)
_read n +
.if($nul = "n") .break
.write 1 n.nazev | "/" + n.popis | "/" + n.cena + "/" + n.datum
.end_do
_close n
copy nove.rda pred.rda
.onerr .e1
%csv
i
nove
dlouhy.csv
%
.e1:
.write 1 "too long " + $filerr
.onerr .e2
csv i|nove|cislo.csv
.e2:
.write 1 "not a number " + $filerr
%csv
e
zbozi (cena > 1000)
nic.csv
%
.write 1 "nothing selected " + $nul
.onerr .e3
csv x|zbozi|x.csv
.e3:
.write 1 "bad mode " + $filerr
.close 1
