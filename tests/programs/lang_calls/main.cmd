.; Calls: parameters by value, unbound parameters, $strlen, locals, values handed back,
.; gosub sharing the caller's scope, and the deepest nesting that still works.
.open 1 out.txt
.setn a = 5
.sets t = "caller"
.sett yes
.setf no
.call show(a, t + "!", yes)
.write 1 "after call a=" + a + " t=" + t
.call show(7)
.call show(1, "x", no, "ignored")
.write 1 "twice=" + twice(21) + " sum=" + (twice(1) + twice(2))
.write 1 "nested to " + nest(1)
.setn g = 1
.gosub .bump
.gosub .bump
.write 1 "gosub g=" + g
.close 1
.exit
.bump:
.setn g = g + 1
.return
.show: (x, s, f)
.write 1 "show n=" + $strlen
.ifdf s .write 1 "  s=" + s
.ifndf s .write 1 "  s unbound"
.ifdf f .ift f .write 1 "  f yes"
.ifdf f .iff f .write 1 "  f no"
.setn x = x + 100
.sets t = "local"
.write 1 "  x=" + x + " t=" + t
.end_call
.twice: (v)
.return(v * 2)
.end_call
.nest: (n)
.if(n < 49) .return(nest(n + 1))
.return(n)
.end_call
