.; After a station was killed: the lock and an append are had at once.
.open 1 after.txt
_openrw s, "stanice.rda"
_read s, 1
_lock s
.write 1 "lock " + $exstat
_unlock s
_null s
.setn s.stanice = 9
_write s, 0
.write 1 "append " + $nul + " records " + $stav
_close s
.close 1
