.; The customer table "zakaznici" edited in a record form: page with PgUp and PgDn, write
.; with F2, a new customer with Alt+N, delete or restore with F8, a condition with F7, Esc ends.
.; Start it alone with ./run.sh --drive C=$PWD/examples zakaznici 'C:\'.
.okno(1,1,20,72,31,2,"Zákazníci",16)
_openrw z, "C:\zakaznici.rda", "C:\zakaznici.rdf"
.if($stav > 0) .goto .form
.setn z.cislo = 1
.sets z.jmeno = "Jana Dvořáková"
.sets z.mesto = "Brno"
.sets z.telef = "+420 541 000 111"
.setn z.datum = $d2000
.setn z.sleva = 5
_write z, 0
.setn z.cislo = 2
.sets z.jmeno = "Petr Novák"
.sets z.mesto = "Praha"
.sets z.telef = "+420 224 000 222"
.setn z.sleva = 0
_write z, 0
.setn z.cislo = 3
.sets z.jmeno = "Eva Svobodová"
.sets z.mesto = "Ostrava"
.sets z.telef = "+420 596 000 333"
.setn z.sleva = 10
_write z, 0
.form:
.; The number comes from the hook when a new customer is entered; the date of the first
.; order is typed d.m.yyyy; the discount takes no sign.
_vstbegin f, z, "Zákazníci"
qd
3, 3, "Číslo:      ", cislo, np
5, 3, "Jméno:      ", jmeno, go:novy
6, 3, "Město:      ", mesto
7, 3, "Telefon:    ", telef
9, 3, "První nákup:", datum, 10, "99.99.9999"
10, 3, "Sleva %:    ", sleva
$
_vst f
_close z
.remwin(-1)
.exit
.; A new customer gets the number after the last one.
.novy:
.if(z.cislo > 0) .return
_openr c, "C:\zakaznici.rda"
_rewind c -
_read c -
.setn z.cislo = c.cislo + 1
_close c
.return
