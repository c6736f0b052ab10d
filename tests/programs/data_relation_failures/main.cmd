.; What the relation modules refuse: each reports its error or message, and no table changes
.; (check.sh compares every table with the copy taken before).
.open 1 out.txt
_openw o, "objedn.rda"
.setn o.cislo = 1
.setn o.zakaznik = 10
.setn o.castka = 120.5
.sets o.stav = "nova"
_write o, 0
.setn o.cislo = 2
.setn o.zakaznik = 20
.setn o.castka = 80
_write o, 0
_close o
_openw z, "zakazn.rda"
.setn z.id = 10
.sets z.jmeno = "Novak"
_write z, 0
_close z
zuz objedn|
.write 1 "selection table: " + $exstat
pip objedn.ori=objedn.rda|zakazn.ori=zakazn.rda|vyber.ori=#$#000.rda
.; A table that does not exist.
.onerr .e1
zuz chybi|(castka > 1)
.write 1 "not reached"
.e1:
.write 1 "missing table: " + $filerr
.; Key lists: not closed, naming no field, naming a field the member lacks.
.onerr .e2
zuz objedn!zakazn(id=zakaznik|
.e2:
.write 1 "key list not closed: " + $filerr
.onerr .e3
zuz objedn!zakazn()|
.e3:
.write 1 "empty key list: " + $filerr
.onerr .e4
zuz objedn!zakazn(neni=zakaznik)|
.e4:
.write 1 "key the member lacks: " + $filerr
.onerr .e5
zuz objedn!zakazn|
.e5:
.write 1 "member without keys: " + $filerr
.; Relation files: an unknown keyword, relation data naming a field the structure lacks.
.onerr .e6
kon spatny|ven.txt
.e6:
.write 1 "unknown identifier in .rvs: " + $filerr
.onerr .e7
vsd dobra spatna.rdv|nova.rda
.e7:
.write 1 "unknown identifier in .rdv: " + $filerr
.onerr .e8
edd volby|objedn
.e8:
.write 1 "unknown option: " + $filerr
.; A selection that matches nothing: a message, not an error; the selection table stays.
.onerr
zuz objedn|(castka > 10000)
.write 1 "nothing selected: " + $exstat
kon dobra+|ven.txt|(cislo = 99)
.write 1 "nothing to convert: " + $exstat
.; A value that does not fit its field: nothing written.
.onerr .e9
edd dlouhy|objedn
.e9:
.write 1 "value too long: " + $filerr
.; Appending with a missing source: the target is not touched.
.onerr .e10
sje objedn|objedn|zakazn|chybi|
.e10:
.write 1 "missing source: " + $filerr
.onerr .e11
zuz objedn|(neni = 1)
.e11:
.write 1 "selection naming no field: " + $filerr
.onerr
.close 1
