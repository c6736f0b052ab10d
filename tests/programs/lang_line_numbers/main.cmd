.; Line numbers, labels and traps, alike in the source and both compiled forms.
.open 1 out.txt
/i,four.inc
.inc_err:
.write 1 "in include " + $poc1
.onerr .a
.goto nowhere
.a:
.write 1 "after include " + $poc1
<* a comment
over three lines *>
.onerr .b
.goto nowhere
.b:
.write 1 "after comment " + $poc1
.onerr #
.goto nowhere
.write 1 "onerr # " + $filerr + " line " + $poc1
.setn n = 0
.d: .inc n
.if(n > 5) .goto stop
.goto d
.d: .write 1 "next d " + n
.stop:
.onerr .h
.call sub(1)
.h:
.write 1 "header (a,) " + $filerr
.onerr .g
.goto
.write 1 "bare goto ran on"
.g:
.write 1 "bare goto " + $filerr
.setn keep = 7
.onerr .e1
.setn v = bad(1)
.e1:
.write 1 "trapped in expression call " + $filerr + " line " + $poc1 + " keep " + keep
.setn k = 0
.do(k < 60)
.onerr .e2
.setn v = bad(1)
.e2:
.inc k
.end_do
.write 1 "trapped " + k + " times"
.onerr .e3
.call fail()
.e3:
.write 1 "trapped in call " + $filerr + " keep " + keep
.close 1
.goto fin
.write 1 "not skipped"
.sub: (a,)
.end_call
.bad: (x)
.setn y = nosuch + 1
.return(1)
.end_call
.fail: ()
.goto nowhere
.end_call
.fin:
