.; The condition builder run from the grid (Shift+F5): mesto equal to Brno keeps one row.
_openw z, "zak.rda"
.sets z.jmeno = "Novak"
.sets z.mesto = "Praha"
_write z, 0
.sets z.jmeno = "Svoboda"
.sets z.mesto = "Brno"
_write z, 0
_close z
.grdaltset O=0404
%grd
mn:0,po:10,ww:50
zak*
%
