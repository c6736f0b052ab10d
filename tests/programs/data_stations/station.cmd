.; One station: appends a record of its own and rewrites a random record under the lock,
.; counting its rewrites in its own field of that record, until it has done N of each.
.setn n = 2000
_openrw s, "stanice.rda"
.setn i = 0
.setn j = 0
.do(j < n)
.if(i < n) .gosub .append
_read s, rand(1, $stav)
_lock s
.if($exstat = 0) .gosub .bump
.end_do
_close s
.exit
.append:
.setn i = i + 1
_null s
.setn s.stanice = STATION
.setn s.citac = i
_write s, 0
.return
.bump:
.setn s.pSTATION = s.pSTATION + 1
_write s
.setn j = j + 1
.return
