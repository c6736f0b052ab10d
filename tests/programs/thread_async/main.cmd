.; Asynchronous sorts on two slots run beside each other and the program; .wait_thr joins
.; them with $filerr 0, or 1 when one failed (a missing table, reported as a thread's error).
.; A parameter file that cannot be read is error 1 at the command, a slot outside 2..9 error 103.
.open 1 out.txt
_openw a, "a.rda"
.setn i = 0
.do(i < 300)
.inc i
.sets a.nazev = "n" + (1000 - i)
.setn a.cena = i
.setn a.pocet = i
_write a, 0
.end_do
_close a
copy a.rda b.rda
atri(2, "a", "nazev"); .write 1 "not run"
atri(3, "b", "cena-")
.wait_thr
.write 1 "joined " + $filerr
_openr a, "a.rda"
_read a +
.write 1 "a first " + a.nazev + " " + a.cena
_close a
_openr b, "b.rda"
_read b +
.write 1 "b first " + b.nazev + " " + b.cena
_close b
atri(4, "chybi", "nazev")
.wait_thr
.write 1 "failed " + $filerr
.; A line a worker shows reaches the screen (here: a field the structure lacks).
atri(2, "a", "nazev,barva")
.wait_thr
.write 1 "warned " + $filerr
.; The sort module in a thread block, in both forms.
.begin_thr
%tri
a
pocet
%
tri b|nazev
.end_thr
.wait_thr
.write 1 "block " + $filerr
_openr a, "a.rda"
_read a +
.write 1 "a first " + a.nazev + " " + a.pocet
_close a
_openr b, "b.rda"
_read b +
.write 1 "b first " + b.nazev + " " + b.pocet
_close b
.onerr .e1
atbn(5, "nosuch.txt")
.e1:
.write 1 "missing " + $filerr
.onerr .e2
atri(1, "a", "nazev")
.e2:
.write 1 "slot " + $filerr
.close 1
