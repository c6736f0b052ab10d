.; Station B: waits for station A's first screen print, then rewrites record 1.
.do(1 = 1)
.testfile grd.lst
.if($exstat >= 0) .break
.delay 5
.end_do
_openrw k, "kli.rda"
_read k, 1
.setn k.castka = 111
_write k
.open 1 b.txt
.write 1 "b wrote " + $nul
.close 1
.; The second screen print of station A shows the record B wrote.
