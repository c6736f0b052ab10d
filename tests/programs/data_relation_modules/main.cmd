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
.sets tn = "#$#000.rda"
.gosub .dump_orders
.; Joined: orders of customers in Praha, over 100; an order without its customer drops out.
zuz objedn!zakazn(id=zakaznik)|(mesto = "Praha" & castka > 100)
.write 1 "zuz joined: " + $exstat
_openr s, "#$#000.rda"
.do(1 = 1)
_read s +
.if($nul = "n") .break
.write 1 "  " + s.cislo + " " + s.jmeno | " " + s.mesto | " " + s.castka
.end_do
_close s
.; Appended with +: the order of customer 20 added to the two.
zuz objedn!zakazn(id=zakaznik)+|(jmeno = "Svoboda")
.write 1 "zuz appended: " + $exstat
.sets tn = "#$#000.rda"
.gosub .dump_orders
.; > asks for a further relation to join to the orders.
%zuz
objedn>
zakazn(id=zakaznik)
(jmeno = "Dvorak")
%
.write 1 "zuz joined by >: " + $exstat
.gosub .dump_orders
.; %cmt: into a table it names; %pro: chosen fields of the joined relation.
%cmt
objedn
(stav = "nova")
vyber.rda
%
.write 1 "cmt: " + $exstat
.sets tn = "vyber.rda"
.gosub .dump_orders
pro objedn!zakazn(id=zakaznik)|cislo,jmeno|jmena.rda
.write 1 "pro: " + $exstat
.sets tn = "jmena.rda"
.setn wc = 0
.gosub .dump_names
.; %kon: the .rvs relation as fixed columns with the .rdv heading, then the minimal form of
.; a selection; %vsd builds a table back from the .rdv lines.
%kon
zakazky
zakazky.rdv
%
.write 1 "kon rdv: " + $exstat
%kon
zakazky!+
levne.txt
(castka < 100)
%
.write 1 "kon minimal: " + $exstat
%vsd
zakazky zakazky.rdv
kopie.rda
%
.write 1 "vsd: " + $exstat
.sets tn = "kopie.rda"
.setn wc = 1
.gosub .dump_names
.; %sje: two tables appended to a new one (created with the structure).
%sje
objedn
spojene.rda
objedn
vyber.rda

%
.write 1 "sje: " + $exstat
.sets tn = "spojene.rda"
.gosub .dump_orders
.; %spo: orders extended by the customer's name (blank without a customer); with ! only the
.; orders that have one.
%spo
objedn
zakazn
id=zakaznik
jmeno,mesto
rozsir.rda
%
.write 1 "spo: " + $exstat
_openr s, "rozsir.rda"
.do(1 = 1)
_read s +
.if($nul = "n") .break
.write 1 "  " + s.cislo + " [" + s.jmeno + "] [" + s.mesto + "]"
.end_do
_close s
spo objedn|zakazn|id=zakaznik|!|jen.rda
.write 1 "spo !: " + $exstat
.sets tn = "jen.rda"
.gosub .dump_orders
.; %vss: the .vir virtual record as .rdf text, one more field renamed.
%vss
prehled
castka/suma.
prehled.rdf
%
.write 1 "vss: " + $exstat
.; %cob: the .rsc description as the .rdf of the foreign file, which a relation then reads
.; with the " mark; %cpo: the same foreign file by its .rsd into a table.
%cob
dodavky.rsc
dodavky.rdf
%
zuz dodavky.dat"|(jmeno = "mlynar")
.write 1 "zuz foreign: " + $exstat
_openr s, "#$#000.rda"
_read s +
.write 1 "  [" + s.cislo + "] [" + s.jmeno + "] [" + s.castka + "]"
_close s
%cpo
dodavky
dodavky.dat
prijem.rda
%
.write 1 "cpo: " + $exstat
.sets tn = "prijem.rda"
.gosub .dump_names
.; %edd: a check run (zk) changes nothing; then the orders over 200 marked.
%edd
oprava.txt
objedn
%
.write 1 "edd zk: " + $exstat
%edd
oprava2
objedn
%
.write 1 "edd: " + $exstat
.; %akk: order 2 corrected, order 6 added from a table of changes.
_openw c, "zmeny.rda", "objedn.rdf"
.setn c.cislo = 2
.setn c.castka = 99
.sets c.stav = "x"
_write c, 0
.setn c.cislo = 6
.setn c.castka = 10
_write c, 0
_close c
akk aktual zmeny
.write 1 "akk: " + $exstat
.sets tn = "objedn.rda"
.gosub .dump_orders
.close 1
.exit
.dump_names:
_openr s, tn
.do(1 = 1)
_read s +
.if($nul = "n") .break
.if(wc = 1) .write 1 "  " + s.cislo + " " + s.jmeno | " " + s.castka
.if(wc = 0) .write 1 "  " + s.cislo + " " + s.jmeno
.end_do
_close s
.return
.dump_orders:
_openr s, tn
.do(1 = 1)
_read s +
.if($nul = "n") .break
.write 1 "  " + s.cislo + " " + s.zakaznik + " " + s.castka + " " + s.stav
.end_do
_close s
.return
