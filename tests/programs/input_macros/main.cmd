.; A recorded keyboard macro played back gives the keys recorded; TIM spaces the keys out.
.open 1 out.txt
.play +mac.txt
.setn n = 0
.do(1 = 1)
.getkey k
.if(k = 13) .break
.inc n
.write 1 "typed " + k
.end_do
.play mac.txt
.do(n > 0)
.getkey k
.write 1 "played " + k
.dec n
.end_do
.play slow.txt
.stopwatch
.getkey k
.getkey k
.stoptime
.if($exstat >= 40) .write 1 "two keys, at least 0.2 s apart each: " + k
.onerr .missing
.play nothere.txt
.missing:
.write 1 "missing macro file: error " + $filerr
.close 1
