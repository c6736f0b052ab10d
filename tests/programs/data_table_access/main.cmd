.; Table access: appends, reads both ways, conditions, deleted records, the lock's
.; verification, inserts, moves, and bad input as numbered errors with nothing written.
.open 1 out.txt
_openrw z, "zbozi.rda"
.write 1 "opened " + $nul + " count " + $stav
.sets z.nazev = "jablka"
.setn z.cena = 12.5
.setn z.pocet = 3
.setn z.datum = 71000
_write z, 0
.write 1 "append " + $nul + " at " + $veta + " of " + $stav + " id " + z.#cv
.sets z.nazev = "hrusky"
.setn z.cena = 20
.setn z.pocet = 7
_write z, 0
.sets z.nazev = "SVESTKY"
.setn z.cena = 0.75
.setn z.pocet = 120
_write z, 99
.write 1 "past the count appends at " + $veta
.; Forwards and backwards.
_rewind z
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 "+ " + $veta + " " + z.nazev | "/" + z.cena + "/" + z.pocet + "/" + z.datum
.end_do
.write 1 "after the last " + $veta
_rewind z -
_read z -
.write 1 "last " + z.nazev | " at " + $veta
_read z -
.write 1 "before " + z.nazev | " at " + $veta
.; Conditions: numbers, texts without case and accents, ranges, or.
_search z (pocet > 5)
.write 1 "search pocet>5: " + $nul + " " + $veta
_find z (pocet > 5)
.write 1 "find next: " + $nul + " " + $veta
_find z (pocet > 5)
.write 1 "find after the last: " + $nul + " " + $veta
_search z (nazev = "svestky")
.write 1 "search text: " + $nul + " " + $veta
_search z (cena = 1/15 | nazev = "jab")
.write 1 "search range or text: " + $nul + " " + $veta
_find z - (cena < 100)
.write 1 "find backwards: " + $nul + " " + $veta
.; A deleted record: skipped by +, seen when read by number.
_read z, 2
.er z
_rewind z
_read z +
_read z +
.write 1 "after deleting 2: " + $veta + " " + z.nazev
_read z, 2
.write 1 "record 2 deleted " + z.#del
.de z
_read z, 2
.write 1 "restored " + z.#del
.; The lock: verified against another table variable's change.
_openrw w, "zbozi.rda"
_read z, 1
_read w, 1
.setn w.pocet = 50
_write w
_lock z
.write 1 "lock after a change elsewhere: " + $exstat + " " + $nul + " pocet " + z.pocet
_lock + z
.write 1 "lock + : " + $exstat + " pocet " + z.pocet
_read z, 1
_lock z
.write 1 "lock: " + $exstat + " " + $nul + " tables " + $strlen
.setn $filerr = 0
.onerr .e1
_lock z
.e1:
.write 1 "lock twice: " + $filerr
.setn z.pocet = 51
_write z
.setn $filerr = 0
.onerr .e2
_unlock z
.e2:
.write 1 "unlock after the write: " + $filerr
.; Insert and move.
.sets z.nazev = "broskve"
.setn z.cena = 30
_insert z, 2
.write 1 "insert at 2: " + $stav + " records"
_rewind z
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 "  " + $veta + " " + z.nazev | " " + z.#cv
.end_do
_openw k, "kopie.rda", "zbozi.rdf"
_read z, 1
_move k, z
_write k, 0
.write 1 "moved: " + k.nazev | " " + k.cena
_close k
.; Bad input.
.setn $filerr = 0
.onerr .e3
_read q, 1
.e3:
.write 1 "not opened: " + $filerr
.setn $filerr = 0
.onerr .e4
_search z (barva = 1)
.e4:
.write 1 "unknown field: " + $filerr
.setn $filerr = 0
.onerr .e5
_read z, 9
.e5:
.write 1 "past the count: " + $filerr
.setn $filerr = 0
.onerr .e6
_read z, "x"
.e6:
.write 1 "not a number: " + $filerr
.sets z.nazev = "a name longer than twenty letters"
.setn $filerr = 0
.onerr .e7
_write z, 0
.e7:
_cstat z
.write 1 "too long: " + $filerr + " count " + $stav
.sets z.nazev = "ok"
.setn z.pocet = 9999999999
.setn $filerr = 0
.onerr .e8
_write z, 0
.e8:
.write 1 "too big: " + $filerr
_openw k, "kopie.rda"
.setn $filerr = 0
.onerr .e9
_read k, 1
.e9:
.write 1 "write only: " + $filerr
_close z, w, k
_openr z, "zbozi.rda"
.write 1 "reopened: " + $stav
_close z
.close 1
