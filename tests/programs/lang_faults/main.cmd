.; Each fault is trapped by .onerr and reported with its number; none may crash the run.
.open 1 out.txt
.onerr .f1
.goto nowhere
.f1:
.write 1 "unknown label " + $filerr + " line " + $poc1
.onerr .f2
.return
.f2:
.write 1 "return without frame " + $filerr
.onerr .f3
}
.f3:
.write 1 "close brace " + $filerr
.onerr .f5
.break
.f5:
.write 1 "break outside " + $filerr
.onerr .f6
.ifnot x
.f6:
.write 1 "ifnot without paren " + $filerr
.onerr .f7
.if(1 = 1 .setn x = 1
.f7:
.write 1 "missing paren " + $filerr
.onerr .f8
.if(1 = 1)= .setn x = 1
.f8:
.write 1 "after paren " + $filerr
.onerr .f9
.if(1 = 1)
.setn x = 1
.f9:
.write 1 "no block " + $filerr
.onerr .f10
.call plain(1)
.f10:
.write 1 "not a subroutine " + $filerr
.onerr .f11
.iff nothing
.f11:
.write 1 "no logical " + $filerr
.call deep(1)
.onerr .f12
.gosub .skip_to_end
.f12:
.write 1 "block to end of file " + $filerr
.onerr .f13
.do(0 = 1)
.f13:
.write 1 "do without end_do " + $filerr
.close 1
.exit
.plain:
.return
.deep: (n)
.onerr .deep_failed
.call deep(n + 1)
.return
.deep_failed:
.write 1 "deep " + $filerr + " at depth " + n
.end_call
.skip_to_end:
.if(1 = 0)
{
.setn x = 2
