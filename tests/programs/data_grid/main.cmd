.; The grid browser over a small table: moving, sorting, column conditions, hiding and
.; inserting columns, cells edited in place (refused values among them), a record added,
.; one deleted and restored; the layout saved and read again; the table listed afterwards.
_openw z, "zak.rda"
.sets z.jmeno = "Novak"
.sets z.mesto = "Praha"
.setn z.castka = 120.5
.setn z.kusy = 3
_write z, 0
.sets z.jmeno = "Svoboda"
.sets z.mesto = "Brno"
.setn z.castka = 5
.setn z.kusy = 10
_write z, 0
.sets z.jmeno = "Dvorak"
.sets z.mesto = "Praha"
.setn z.castka = 999
.setn z.kusy = 1
_write z, 0
_close z
%grd
mn:3
zak*
%
.open 1 out.txt
_openr z, "zak.rda"
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 $veta + " " + z.jmeno | "/" + z.mesto | "/" + z.castka + "/" + z.kusy + "/" + z.datum + "/" + z.#del
.end_do
_close z
.close 1
