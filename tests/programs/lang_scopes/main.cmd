.; Scope commands: what a subroutine sees of its caller's variables, and what it hands back.
.open 1 out.txt
.setn a = 1
.setn b = 2
.global a
.call show()
.setn pre_x = 10
.setn pre_y = 20
.setn other = 30
.global pre_*
.call prefixed()
.call maker(0)
.write 1 "made=" + made
.call maker(1)
.write 1 "made_g=" + made_g
.call reader()
.bglobal
.setn g1 = 5
.eglobal
.setn l1 = 6
.call stores()
.; The errors of the scope commands.
.onerr .e1
.global nothing
.e1:
.write 1 "global of a missing name " + $filerr
.onerr .e2
.export a
.e2:
.write 1 "export without a calling level " + $filerr
.call clash()
.write 1 "global a after the calls: " + a
.; The level's variables to a file and back, and added to a call level.
.setn keep = 5
.varsave vars.sav
.setn keep = 6
.setn later = 1
.varload vars.sav
.write 1 "after .varload: keep=" + keep
.ifndf later .write 1 "a variable made after .varsave is gone"
.call loaded()
.onerr .no_file
.varload nothing.sav
.no_file:
.write 1 "no such file: error " + $filerr
.close 1
.exit
.show: ()
.ifdf a .write 1 "a seen: " + a
.ifndf b .write 1 "b hidden"
.end_call
.prefixed: ()
.ifdf pre_x .write 1 "pre_x=" + pre_x + " pre_y=" + pre_y
.ifndf other .write 1 "other hidden"
.end_call
.maker: (g)
.if(g = 0) .setn made = 7 ; .export made
.if(g = 1) .setn made_g = 8 ; .exportg made_g
.end_call
.reader: ()
.ifdf made_g .write 1 "made_g seen inside: " + made_g
.ifndf made .write 1 "made not seen inside"
.end_call
.stores: ()
.ifdf g1 .write 1 "g1 seen: " + g1
.ifndf l1 .write 1 "l1 hidden"
.end_call
.clash: ()
.setn made = 1
.onerr .c1
.export made
.c1:
.write 1 "export onto a caller's name " + $filerr
.call inner(99)
.end_call
.; The parameter a is the subroutine's own; the global a is visible from the caller.
.loaded: ()
.ifndf keep .write 1 "keep not seen in the call"
.varload+ vars.sav
.write 1 "in the call after .varload+: keep=" + keep
.end_call
.inner: (a)
.write 1 "parameter a=" + a
.onerr .c2
.export a
.c2:
.write 1 "export of a name the caller sees " + $filerr
.end_call
