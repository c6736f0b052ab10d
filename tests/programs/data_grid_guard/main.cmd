.; The write guard of the grid (the program's condition, the user's condition), the column
.; information and statistics, the mouse on a heading and on a cell, the texts file "grd4"
.; (an item out of range first), and the key sets rebound by the program.
_openw z, "zak.rda"
.sets z.jmeno = "Novak"
.sets z.mesto = "Praha"
.setn z.castka = 120.5
_write z, 0
.sets z.jmeno = "Svoboda"
.sets z.mesto = "Brno"
.setn z.castka = 5
_write z, 0
.sets z.jmeno = "Dvorak"
.sets z.mesto = "Praha"
.setn z.castka = 999
_write z, 0
_close z
.grdaltset O=0404
.grdnoneset FB=info, x=0301
.open 2 grd4
.write 2 "01 ok"
.write 2 "/"
.write 2 "99 out of range"
.write 2 "/"
.close 2
.; Only Praha is shown; a record moved out of it cannot be written, one that fails the
.; user's condition is written after Yes.
%grd
mn:0,po:10,ww:50
zak*,,mesto = "Praha"
%
.open 2 grd4
.write 2 "10 Prazdno"
.write 2 "/"
.write 2 "01 Skryti"
.write 2 "/"
.write 2 "01 Jmeno: "
.write 2 "/"
.close 2
.; A click on the castka heading sorts by it.
.putmouse(1, 25)
%grd
mn:0,po:10,ww:50
zak*,guard
%
.; A click on the second row's mesto cell; x filters by its value.
.putmouse(3, 16)
%grd
mn:0,po:10,ww:50
zak*,guard
%
.open 1 out.txt
_openr z, "zak.rda"
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 $veta + " " + z.jmeno | "/" + z.mesto | "/" + z.castka
_savebig z, "rec" + $veta + ".bin"
.end_do
_close z
.close 1
