.; %sum: sums by aggregation keys in Czech key order, into a table of its own structure or
.; of the input's, with a selection, and a grand total; nothing selected, an unknown field
.; and a missing table write nothing.
.open8 1 out.txt
_openw p, "prodej.rda"
.sets p.zbozi = "cukr"
.setn p.mesic = 1
.setn p.mnozstvi = 2
.setn p.trzba = 30
_write p, 0
.sets p.zbozi = "čaj"
.setn p.mesic = 1
.setn p.mnozstvi = 1
.setn p.trzba = 55
_write p, 0
.sets p.zbozi = "cukr"
.setn p.mesic = 2
.setn p.mnozstvi = 5
.setn p.trzba = 75.5
_write p, 0
.sets p.zbozi = "cukr"
.setn p.mesic = 1
.setn p.mnozstvi = 1
.setn p.trzba = 15
_write p, 0
.sets p.zbozi = "čaj"
.setn p.mesic = 2
.setn p.mnozstvi = 3
.setn p.trzba = 165
_write p, 0
_close p
%sum
prodej
zbozi
mnozstvi,trzba
!
souhrn
%
.write 1 "souhrn " + $nul + " " + $exstat
.sets name = "souhrn.rda"
.gosub .list
%sum
prodej (trzba > 20)
zbozi,mesic
mnozstvi trzba
pocet
mesice
%
.write 1 "mesice " + $exstat
.sets name = "mesice.rda"
.gosub .list
sum prodej|!|trzba|pocet|celkem
.sets name = "celkem.rda"
.gosub .list
_openr c, "celkem.rda"
_read c, 1
.write 1 "count " + c.pocet + " of " + $stav
_close c
%sum
prodej (trzba > 1000)
zbozi
trzba
!
nic
%
.write 1 "nothing selected " + $nul
%sum
prodej
zbozi
cena
!
nic
%
.write 1 "unknown field " + $nul
.onerr .e1
sum chybi|zbozi|trzba|!|nic
.e1:
.write 1 "missing table " + $filerr
.close 1
.exit

.list:
_openr s, name
.do(1 = 1)
_read s +
.if($nul = "n") .break
.write 1 "  " + s.zbozi | " " + s.mnozstvi + " " + s.trzba
.end_do
_close s
.return
