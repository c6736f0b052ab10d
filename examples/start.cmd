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
.; The customers in the grid browser (F11 its menu, Esc back here); the table is made on the
.; first run from zakaznik.rdf.
.testfile zakaznik.rda
.if($exstat < 0) .gosub .customers
%grd
mn:3,nt,sk:1
zakaznik*
Customers
%
.xyz 13 2 "Press Enter to end"
.asks key
.exit
.customers:
_openw c, "zakaznik.rda"
.sets c.jmeno = "Novak Jan"
.sets c.mesto = "Praha"
.sets c.telefon = "603 111 222"
.setn c.obrat = 125400.5
_write c, 0
.sets c.jmeno = "Svobodova Eva"
.sets c.mesto = "Brno"
.sets c.telefon = "731 555 010"
.setn c.obrat = 8900
_write c, 0
.sets c.jmeno = "Dvorak Petr"
.sets c.mesto = "Ostrava"
.sets c.telefon = "777 300 400"
.setn c.obrat = 45210.75
_write c, 0
.sets c.jmeno = "Cerna Marie"
.sets c.mesto = "Praha"
.sets c.telefon = "602 909 808"
.setn c.obrat = 310000
_write c, 0
_close c
.return
.square: (n)
.return(n * n)
