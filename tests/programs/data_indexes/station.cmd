.; One station: random appends, rewrites of the key or of the name only, deletions and
.; restores of the indexed table, each change of a record under its lock.
.setn n = 1500
_openrw t, "zbozi.x00"
.setn j = 0
.do(j < n)
.setn j = j + 1
.setn op = rand(0, 4)
.if($stav < 20) .setn op = 0
.if(op = 0) .gosub .append
.if(op > 0) .gosub .change
.end_do
_close t
.exit
.append:
_null t
.setn t.kod = rand(1, 300)
.sets t.jmeno = "stSTATION"
_write t, 0
.return
.change:
_read t, rand(1, $stav)
_lock t
.if($exstat > 0) .return
.if(op = 1) .setn t.kod = rand(1, 300)
.if(op = 2) .sets t.jmeno = "z" + j
.if(op < 3) _write t
.if(op = 3) .er t
.if(op = 4) .de t
.return
