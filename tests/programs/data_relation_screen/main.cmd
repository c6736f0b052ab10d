.; Relation modules that show their results: information, a listing on the screen and into
.; a file, a structure's virtual record, editing through a form, and a parameter asked.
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
.setn o.zakaznik = 30
.setn o.castka = 7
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
_close z
inf objedn!zakazn(id=zakaznik)
.write 1 "inf: " + $exstat
inf zakazn+
inv objedn!zakazn(id=zakaznik)
.write 1 "inv: " + $exstat
tst objedn+
.write 1 "tst: " + $exstat
vsk zakazky
.write 1 "vsk: " + $exstat
vsk zakazky?
.write 1 "vsk ?: " + $exstat
%lst
objedn!zakazn(id=zakaznik)
(castka > 50)
cislo,jmeno,castka
Objednavky nad 50

%
.write 1 "lst: " + $exstat
lst objedn||cislo,stav||seznam.txt
.write 1 "lst file: " + $exstat
.; The form: order 2 gets a new amount and keeps its state; an amount that is no number is
.; refused.
%edk
cena
(cislo = 2,3)
95.5

abc
hotova
%
.write 1 "edk: " + $exstat
_openr s, "objedn.rda"
.do(1 = 1)
_read s +
.if($nul = "n") .break
.write 1 "  " + s.cislo + " " + s.castka + " " + s.stav
.end_do
_close s
.; Asked: the hint line, the prompt, the answer typed.
%inv
%
.write 1 "inv asked: " + $exstat
.close 1
