.; Two-operand conditions and sums run by a shortcut; these cases leave it and must get
.; the general rules' results.
.open 1 out.txt
.; Places that differ between the operands, and a sum that gains places.
.setn i = 0
.do(i < 2.5)
.setn i = i + 0.75
.write 1 "i=" + i
.end_do
.; A sum at the edge of the 18 digits, one past it (an overflow), and a sum of 64-bit
.; values whose places differ.
.onerr #
.setn big = 999999999999999990
.setn top = 9
.setn big = big + top
.write 1 "big=" + big
.setn big = big + 1
.write 1 "the next line runs"
.ift error .write 1 "past 18 digits: an error"
.setn big = big - top
.setn big = big - 999999999999999990
.setn frac = 0.25
.setn big = big + frac
.write 1 "back=" + big
.; Below zero and a difference of two variables.
.setn d = 1
.setn one = 1
.do(d >= -2)
.setn d = d - one
.write 1 "d=" + d
.end_do
.; A text compared with a number, a plain copy, a variable that becomes a text.
.setn c = d
.write 1 "c=" + c
.sets w = "5"
.if(w = 5) .write 1 "text 5 equals 5"
.setn v = 2
.setn q = 0
.do(q < 3)
.inc q
.if(v = 2) .write 1 "v is 2" .else .write 1 "v is " + v
.if(q = 1) .sets v = "2x"
.end_do
.; An operand that is not defined.
.onerr #
.if(zz < 3) .write 1 "zz is less"
.ift error .write 1 "zz is not defined"
.close 1
