.; The example application: a framed window, a greeting, a small table written to a file and
.; read back, a subroutine with a value, the customer form and a count-down.
.okno(2,4,16,60,31,2,"WinTELUN on Linux",16)
.asks name Your name:
.if(name = "") .sets name = "stranger"
.xyz 3 2 "Hello, " + name + "!"
.; Squares of 1 to 5 into squares.txt, then back from it.
.open 1 squares.txt
.setn i = 0
.do(i < 5)
.inc i
.write 1 i + " squared is " + square(i)
.end_do
.close 1
.openr 1 squares.txt
.setn row = 5
.do(1 = 1)
.read 1 line
.if($eof) .break
.xyz row 4 "" + line
.inc row
.end_do
.close 1
.; The customer table in a record form (zakaznici.cmd).
.ask form Open the customer form?
.if(form) "zakaznici"
.; A count-down: the stop switch lets a key end the waiting.
.stop
.setn left = 3
.do(left > 0)
.xyz 11 2 "Closing in " + left + " s (any key: now) "
.delay 100
.if(key(0) <> 0) .break
.dec left
.end_do
.xyz 13 2 "Press Enter to end"
.asks key
.exit
.square: (n)
.return(n * n)
