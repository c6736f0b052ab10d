.; Station A edits record 1 in the grid; its keys come from a macro that waits before it
.; leaves the record, while station B rewrites the record (it starts once grd.lst exists).
.grdaltset O=0404
.play a.mac
%grd
mn:0,po:8,ww:40
kli*
%
.open 1 a.txt
_openr k, "kli.rda"
_read k, 1
.write 1 k.jmeno | " " + k.castka
_close k
.close 1
