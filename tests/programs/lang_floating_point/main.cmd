.; Floating-point arithmetic (F in the options line): division by zero gives the value words
.; of all nines, and dv, dc and zb give integer quotients and remainders.
.open 1 out.txt
.setn a = 5 / 0
.write 1 "5/0 = " + a
.setn b = 0 / 0
.write 1 "0/0 = " + b
.write 1 "7/2 = " + (7 / 2)
.write 1 "dv(17, 5) * 10 = " + (dv(17, 5) * 10)
.write 1 "dc(17, 5) * 10 = " + (dc(17, 5) * 10)
.write 1 "dv(-17, 5) = " + dv(-17, 5)
.write 1 "zb(17, 5) = " + zb(17, 5)
.write 1 "zb(-17, 5) = " + zb(-17, 5)
.write 1 "dv(7.5, 2) = " + dv(7.5, 2)
.close 1
