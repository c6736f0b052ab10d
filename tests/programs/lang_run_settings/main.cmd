.; Run-time settings of numbers and dates, the delay with its stop switch, the stopwatch.
.open 1 out.txt
.setn x = 1.25
.decimal_point ","
.write 1 "comma: " + x
.decimal_point "."
.write 1 "point: " + x
.onerr .bad
.decimal_point "ab"
.bad:
.write 1 "two characters: error " + $filerr
.year_prefix 60
.setn y60 = id("01.01.55", 0)
.year_prefix 50
.setn y50 = id("01.01.55", 0)
.write 1 "55 under prefix 60 is " + (y60 - y50) / 372 + " years after 55 under prefix 50"
.onerr .bad2
.year_prefix 90
.bad2:
.write 1 "prefix 90: error " + $filerr
.; Doubles hold what exact numbers of this precision cannot; numbers stored before the
.; switch keep their values.
.setn kept = 5
.oldari
.setn d = 999999999999999999 * 1000
.inc kept
.setn sum = kept + 1
.newari
.write 1 "old arithmetic: " + d + ", kept " + kept + ", sum " + sum
.onerr .bad3
.setn e = 999999999999999999 * 1000
.bad3:
.write 1 "new arithmetic: error " + $filerr
.stopwatch
.delay 20
.stoptime
.if($exstat >= 20) .write 1 "waited at least the delay"
.; With .stop a key ends a delay of an hour, and the program still reads that key.
.stop
.delay 360000
.nostop
.setn k = key(1)
.write 1 "the key that ended the delay: " + k
.onerr .bad4
.delay -1
.bad4:
.write 1 "negative delay: error " + $filerr
.onerr .bad5
.delay
.bad5:
.write 1 "delay without a time: error " + $filerr
.onerr .bad6
.decimal_point
.bad6:
.write 1 "decimal point without a character: error " + $filerr
.close 1
