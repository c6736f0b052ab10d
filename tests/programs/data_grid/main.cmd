.; The grid browser over a small table: moving, sorting, column conditions, hiding and
.; inserting columns, cells edited in place (refused values among them), a record added,
.; one deleted and not restored; the layout saved and read again; the table listed afterwards
.; with each record's bytes.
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
.grdaltset O=0404, Q=0403, U=0211
.; Hiding every column but one, inserting one back; the layout is not saved.
%grd
mn:3,po:12,ww:64
zak*
%
.; Conditions, sorting, cells edited (two refused), a record added, one deleted; saved.
%grd
mn:3,po:12,ww:64
zak*
%
.; The saved layout read again: screen print, printer choice, print with a sum; the menu ends it.
%grd
mn:3,po:12,ww:64
zak*
%
.open 1 out.txt
_openr z, "zak.rda"
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 $veta + " " + z.jmeno | "/" + z.mesto | "/" + z.castka + "/" + z.kusy + "/" + z.datum + "/" + z.#del
_savebig z, "rec" + $veta + ".bin"
.end_do
_read z, 3
.write 1 "3 " + z.jmeno | " deleted " + z.#del
_savebig z, "rec3.bin"
_close z
.close 1
