.; Table access: a small goods table. Opens (and creates) it, appends three records, lists
.; them, finds one by a condition, updates it under the record lock and closes the table.
.; Start it with ./run.sh --drive C=$PWD/examples zbozi 'C:\'; zbozi.rda is made in examples/.
.okno(2,4,18,66,31,2,"Goods",16)
_openrw z, "C:\zbozi.rda", "C:\zbozi.rdf"
.if($stav > 0) .goto .list
.; Append: fields are set by name, _write 0 adds the record.
.sets z.nazev = "apples"
.setn z.cena = 12.50
.setn z.pocet = 30
.setn z.datum = $d2000
_write z, 0
.sets z.nazev = "pears"
.setn z.cena = 20
.setn z.pocet = 12
_write z, 0
.sets z.nazev = "plums"
.setn z.cena = 0.75
.setn z.pocet = 400
_write z, 0
.list:
.; List: from before the first record, _read + until $nul says no.
.setn row = 2
_rewind z
.do(1 = 1)
_read z +
.if($nul = "n") .break
.xyz row 2 "" + z.#cv + ". " + z.nazev | ", price " + z.cena + ", in stock " + z.pocet
.setn row = row + 1
.end_do
.; Find: the first record whose condition holds.
_search z (nazev = "pears")
.if($nul = "n") .goto .done
.; Update under the lock: _lock checks that nobody changed the record since it was read
.; ($exstat 0); on 1 another station did, and _lock + gives its record to try again.
.do(1 = 1)
_lock + z
.if($exstat = 0) .break
.if($exstat > 1) .goto .done
.end_do
.setn z.pocet = z.pocet - 1
_write z
.xyz row + 1 2 "Sold one " + z.nazev | ": " + z.pocet + " left (record " + $veta + ")"
.done:
_close z
.xyz row + 3 2 "Press a key."
.setn k = key(1)
