.; The data modules over two small tables, orders (objedn) and customers (zakazn):
.; selections, joins, information, text forms, edits and appends.
.open 1 out.txt
_openw o, "objedn.rda"
.setn o.cislo = 1
.setn o.zakaznik = 10
.setn o.castka = 120.5
.sets o.stav = "nova"
_write o, 0
.setn o.cislo = 2
.setn o.zakaznik = 20
.setn o.castka = 80
.sets o.stav = "hotova"
_write o, 0
.setn o.cislo = 3
.setn o.zakaznik = 10
.setn o.castka = 300
.sets o.stav = "hotova"
_write o, 0
.setn o.cislo = 4
.setn o.zakaznik = 30
.setn o.castka = 45.25
.sets o.stav = "nova"
_write o, 0
.setn o.cislo = 5
.setn o.zakaznik = 99
.setn o.castka = 500
.sets o.stav = "nova"
_write o, 0
_close o
_openw z, "zakazn.rda"
.setn z.id = 10
.sets z.jmeno = "Novak"
.sets z.mesto = "Praha"
_write z, 0
.setn z.id = 20
.sets z.jmeno = "Svoboda"
.sets z.mesto = "Brno"
_write z, 0
.setn z.id = 30
.sets z.jmeno = "Dvorak"
.sets z.mesto = "Praha"
_write z, 0
_close z
.; One table: the orders over 100 into the station's selection table.
%zuz
objedn
(castka > 100)
%
.write 1 "zuz one table: " + $exstat
.gosub .dump_orders
.; Joined: orders of customers in Praha, over 100; an order without its customer drops out.
zuz^ objedn!zakazn(id=zakaznik)|(mesto = "Praha" & castka > 100)
.write 1 "zuz joined: " + $exstat
_openr s, "#$#000.rda"
.do(1 = 1)
_read s +
.if($nul = "n") .break
.write 1 "  " + s.cislo + " " + s.jmeno | " " + s.mesto | " " + s.castka
.end_do
_close s
.; Appended with +: the order of customer 20 added to the two.
zuz^ objedn!zakazn(id=zakaznik)+|(jmeno = "Svoboda")
.write 1 "zuz appended: " + $exstat
.gosub .dump_orders
.close 1
.exit
.dump_orders:
_openr s, "#$#000.rda"
.do(1 = 1)
_read s +
.if($nul = "n") .break
.write 1 "  " + s.cislo + " " + s.zakaznik + " " + s.castka + " " + s.stav
.end_do
_close s
.return
