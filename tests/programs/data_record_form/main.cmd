.; The record form over a small customer table: a record edited with values the items
.; refuse, one deleted, restored and deleted again, and a new one written on leaving.
.open 1 out.txt
_openrw z, "zak.rda", "zak.rdf"
.setn z.cislo = 1
.sets z.jmeno = "Novak"
.sets z.mesto = "Brno"
.setn z.datum = 73270
.at z
.setn z.cislo = 2
.sets z.jmeno = "Svoboda"
.sets z.mesto = "Praha"
.setn z.datum = 0
.at z
_vstbegin f, z, "Zakaznici"
-
3, 2, "Cislo:", cislo
4, 2, "Jmeno:", jmeno
5, 2, "Mesto:", mesto, 12, np
6, 2, "Datum:", datum, 10, "99.99.9999"
7, 2, "Sleva:", sleva
$
_vst f
.write 1 "vst: written " + $exstat + " key " + $symtyp
_rewind z
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 $veta + ": " + z.cislo + " " + z.jmeno | " " + z.mesto | " " + z.datum + " " + z.sleva
.end_do
_read z, 2
.write 1 "2 deleted: " + z.#del
_read z, 1
_savebig z, "rec1.bin"
.close 1
