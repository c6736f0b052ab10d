.; Faults of function calls: warnings that let the evaluation go on, functions whose subsystem
.; is not there, bad labels, a program ended from a function, and one error that stops the run.
.open 1 out.txt
.es
.call check("asin(2)")
.call check("acos(-1.5)")
.call check("pw(-2, 2, 2)")
.call check("msg(@a@, @b@, 0, 0, 0)")
.call check("sum(@t.dbf a=1 f@)")
.call check("dbg(1)")
.call check("prnt(1, 5, @n@)")
.call check("call(@nolabel@)")
.call check("gsb(@nolabel@)")
.call check("call(@a;b@)")
.call check("gsb(@x y@)")
.call check("call(@badhead@)")
.call check("call(@badhead@)")
.close 1
"leave"
.opena 1 out.txt
.write 1 "back at level 0"
.close 1
.setn v = cf(1, 2)
.write 1 "not reached"
.exit
.check: (x)
.onerr .failed
.sets r = "" + ('x')
.onerr
.write 1 x + " = " + r
.return
.failed:
.write 1 x + " ! " + $filerr
.end_call
.badhead: (1x)
.end_call
