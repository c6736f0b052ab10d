.; Changes of a table whose index is a member of its container, through the language: the
.; index follows appends, rewrites of the key and of other fields, deletions and restores.
.open 1 out.txt
_openrw t, "zbozi.x00"
.setn k = 1
.do(k <= 30)
_null t
.setn t.kod = 50 - k
.sets t.jmeno = "p" + k
_write t, 0
.setn k = k + 1
.end_do
_read t, 5
.setn t.kod = 100
_write t
_read t, 6
.sets t.jmeno = "jmeno"
_write t
_read t, 7
.er t
_read t, 8
.er t
_read t, 8
.de t
_insert t, 3
.write 1 "count " + $stav
_close t
.close 1
