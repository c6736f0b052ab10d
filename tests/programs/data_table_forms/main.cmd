.; The other table forms: the short forms, status and test, refresh, records by their
.; identifier, the record to a file and back, listing, settings, headerless tables from
.; .oldrda with record locks, and a damaged record.
.open 1 out.txt
_openrw k, "kniha.rda"
.sets k.titul = "Babicka"
.setn k.rok = 1855
.at k
.sets k.titul = "Krakatit"
.setn k.rok = 1924
.at k
.sets k.titul = "Valka"
.setn k.rok = 1936
.at k
.write 1 "appended " + $stav + " current " + $veta
.rda k
.write 1 ".rda: " + k.titul | " " + $veta
.vsn k
.write 1 ".vsn: " + k.titul | " " + $veta
.ef k
.write 1 ".ef: " + k.titul | " " + $veta
.bp k
.write 1 ".bp: " + k.titul | " " + $veta
.rd k, 1
.write 1 ".rd 1: " + k.titul | " " + $veta
.fnd k (rok > 1900)
.write 1 ".fnd: " + k.titul | " " + $veta
.sa k (titul = "bab")
.write 1 ".sa: " + $nul + " " + k.titul | " " + $veta
.lo k
.write 1 ".lo: " + $exstat
.setn k.rok = 1856
.ee k
.rd k, 1
.write 1 ".ee: " + k.rok
.lr k
.rl k
.write 1 ".lr .rl: " + $exstat
_cstat k
.write 1 "_cstat: " + $exstat + " length " + $strlen + " count " + $stav
_lock k
_cstat k
.write 1 "_cstat locked: " + $exstat
_unlock k
_test k
.write 1 "_test k: " + $nul
_test nic
.write 1 "_test nic: " + $nul
_findrec k, 3
.write 1 "_findrec 3: " + $nul + " " + k.titul | " id " + k.#cv
_findrec k, 7
.write 1 "_findrec 7: " + $nul
_read k, 2
_savebig k, "rec.bin"
.ba k
.write 1 ".ba: [" + k.titul + "] " + k.rok
_loadbig k, "rec.bin"
.write 1 "_loadbig: " + k.titul | " " + k.rok
_openrw j, "kniha.rda"
_read j, 2
.setn j.rok = 2000
_write j
_refr k
.write 1 "_refr: " + k.rok
.cl j
_mode
.write 1 "_mode: " + $exstat
_mode3
_mode5
_mode6
.write 1 "_mode3 _mode5 _mode6: " + $exstat
_mode 10
.write 1 "_mode 10: " + $exstat
.cl k
.; A headerless table from .oldrda: records lock one by one.
.oldrda
_openrw s, "stara.dat", "stara.rdf"
.sets s.jmeno = "sroub"
.setn s.kus = 10
_write s, 0
.sets s.jmeno = "matka"
.setn s.kus = 20
_write s, 0
.newrda
_read s, 1
_lock s
.write 1 "headerless lock: " + $exstat + " of " + $stav
.setn s.kus = 11
_write s
_rewind s
.do(1 = 1)
_read s +
.if($nul = "n") .break
.write 1 "  " + s.jmeno | " " + s.kus
.end_do
.cl s
.; A record whose bytes were changed behind the table's back.
.setn $filerr = 0
.onerr .bad
_openr d, "vadna.rda"
_read d, 1
.bad:
.write 1 "damaged: " + $filerr
.; A dBase table: numbers keep their places, conditions compare them as numbers.
_openrw d, "cena.dbf", "cena.rdf"
.sets d.nazev = "jablka"
.setn d.cena = 12.5
_write d, 0
.sets d.nazev = "hrusky"
.setn d.cena = 3
_write d, 0
_search d (cena > 5)
.write 1 "dBase: " + $nul + " " + d.nazev | " " + d.cena + " of " + $stav
.cl d
.close 1
