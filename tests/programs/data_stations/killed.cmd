.; Rewrites under the lock without end, until it is killed.
_openrw s, "stanice.rda"
.do(1 = 1)
_read s, rand(1, $stav)
_lock s
.if($exstat = 0) .setn s.p9 = s.p9 + 1
.if($exstat = 0) _write s
.end_do
