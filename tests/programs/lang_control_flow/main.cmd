.setn i = 0
.setn s = 0
.do(i < 10)
.setn i = i + 1
.if(i = 5) .continue
.setn s = s + i
.end_do
.open 1 out.txt
.write 1 "s=" + s
.call show(i, "x")
.gosub .g
.write 1 "after gosub"
.if(s > 100) .write 1 "big" .else .write 1 "small"
.if(s = 50)
{
.write 1 "block taken"
}
.else
{
.write 1 "else taken"
}
.close 1
.exit
.g:
.write 1 "in gosub"
.return
.show: (a, b)
.write 1 "show " + b + " " + a + " n=" + $strlen
.end_call
