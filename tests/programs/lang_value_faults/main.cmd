.; Element names wherever a statement takes a variable name, the digit limit of results,
.; day numbers before 1970 and the longest string.
.open 1 out.txt
.setn i = 5
.setn a{i} = 1
.ifdf a{5} .write 1 "ifdf a{5}: yes"
.ifdf a{6} .write 1 "ifdf a{6}: wrong"
.ifndf a{6} .write 1 "ifndf a{6}: yes"
.inc a{i}
.inc a{5}
.dec a{i}
.write 1 "inc/dec a{5}: " + a005
.setn j = 0
.do(j < 3)
.setn a{j} = j * 10
.inc a{j}
.inc j
.end_do
.write 1 "inc in a loop: " + a000 + a001 + a002
.sett f{2}
.ifdf f .write 1 "sett f{2} set f: wrong"
.ift f{2} .write 1 "ift f{2}: yes"
.setf f{2}
.iff f{2} .write 1 "setf/iff f{2}: yes"
.sets s{1} = "  abc"
.left- s{1}
.right+ s{1} 5
.write 1 "left-/right+ s{1}: [" + s001 + "]"
.setn m{1,2} = 7
.setn m{1,2} = m{1,2} + 1
.write 1 "setn m{1,2}: " + m001002
.; Results past the precision's digits are error 94.
.call big("999999999999999999 + 1")
.call big("-999999999999999999 - 1")
.call big("999999999999999999 * 9")
.call big("1000000000 * 1000000000")
.call big("99999999999999999.9 + 0.1")
.call big("999999999999999998 + 1")
.setn y = 999999999999999998
.inc y
.onerr .inc_failed
.inc y
.write 1 ".inc past the limit: no error " + y
.goto .inc_done
.inc_failed:
.write 1 ".inc past the limit: " + $filerr + " y=" + y
.inc_done:
.onerr .places_failed
.setn z:1 = 100000000000000000
.write 1 ".setn z:1: no error " + z
.goto .places_done
.places_failed:
.write 1 ".setn z:1: " + $filerr
.places_done:
.; Day numbers before 1970 are real dates.
date 46212
.write 1 "date 46212: " + $d2000
.; The longest string.
.sets t = pa("x", 32766) + "z"
.write 1 "32767 bytes: " + strl(t)
.onerr .long_failed
.sets t = t + "y"
.write 1 "32768 bytes: no error"
.goto .long_done
.long_failed:
.write 1 "32768 bytes: " + $filerr
.long_done:
.close 1
.exit
.big: (e)
.onerr .big_failed
.es
.setn r = 'e'
.ds
.write 1 e + " = " + r
.return
.big_failed:
.ds
.write 1 e + " ! " + $filerr
.end_call
