.; The other station: raises the discount of record 1.
_openrw z, "zak.rda"
_read z, 1
.setn z.sleva = 7
_write z
_close z
