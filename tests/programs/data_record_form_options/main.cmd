.; The record form's options: where it starts (po, ef, na), deleted records passed over
.; (bs), a form that writes nothing (zz), and new records written without asking and
.; followed by a cleared one (qd, nu); a name longer than its item's width is kept whole.
.open 1 out.txt
_openrw z, "lide.rda", "lide.rdf"
.sets z.jmeno = "Adam"
.at z
.sets z.jmeno = "Bara"
.at z
.sets z.jmeno = "Cyril"
.at z
_read z, 2
.er z
_vstbegin a, z
po:3
3, 2, "Jmeno:", jmeno
$
_vstclose a
.write 1 "po:3: record " + $veta
_vstbegin b, z
bs
3, 2, "Jmeno:", jmeno
$
_vstclose b
.write 1 "bs, PgDn from 1: record " + $veta
_vstbegin c, z
ef
3, 2, "Jmeno:", jmeno
$
_vstclose c
.write 1 "ef, PgUp: record " + $veta + " deleted " + z.#del
_vstbegin d, z
zz
3, 2, "Jmeno:", jmeno
$
_vstclose d
_read z, 1
.write 1 "zz: written " + $exstat + ", record 1 " + z.jmeno
_vstbegin e, z
na nu qd
3, 2, "Jmeno:", jmeno, 4
$
_vstclose e
.write 1 "na nu qd: written " + $exstat + ", count " + $stav
_rewind z
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 "  " + $veta + " " + z.jmeno
.end_do
.close 1
