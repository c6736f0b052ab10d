.; Lines run many times keep what they learnt about their text: these cases change what
.; the kept facts describe and check that every run still reads the line it runs.
.open 1 out.txt
.; The text of a line changes by substitution: the .else moves along the line.
.enable substitution
.setn n = 0
.setn a = 0
.setn b = 0
.do(n < 3)
.setn n = n + 1
.sets w = "1"
.if(n = 2) .sets w = "100"
.if('w' = 1) .inc a .else .inc b ; .write 1 "w='w' n='n'"
.end_do
.; A loop whose .do line is substituted: the return to it from .end_do substitutes it again.
.setn lim = 3
.setn n = 0
.do(n < 'lim')
.setn n = n + 1
.end_do
.write 1 "substituted loop ran " + n + " times"
.disable substitution
.write 1 "a=" + a + " b=" + b
.; A loop left by .goto and entered again.
.setn round = 0
.again:
.setn j = 0
.do(j < 100)
.setn j = j + 1
.if(j = 3) .goto out
.end_do
.out:
.setn round = round + 1
.write 1 "round " + round + " j=" + j
.if(round < 2) .goto again
.; Variables that move or go away while a loop uses them.
.setn x = 1
.setn m = 0
.do(m < 2)
.setn m = m + 1
.call shadow(m)
.inc x
.end_do
.write 1 "global x=" + x
.call count(3)
.setn moved1 = 5
.sets moved2 = "a value that moves the next call level along"
.call count(4)
.setn v = 1
.setn q = 0
.onerr #
.do(q < 2)
.setn q = q + 1
.inc v
.write 1 "v=" + v
.if(q = 1) .sets v = "text now"
.end_do
.ift error .write 1 "inc of a text failed"
.close 1
.exit
.shadow: (x)
.setn x = x * 10
.inc x
.write 1 "local x=" + x
.end_call
.count: (limit)
.setn c = 0
.do(c < limit)
.inc c
.end_do
.write 1 "counted " + c
.end_call
