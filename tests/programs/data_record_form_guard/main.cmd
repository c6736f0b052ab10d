.; The record form's write guard and hooks: a form over the customers of Brno only, whose
.; items run a .gosub and a .call hook; a record moved out of Brno is refused, one outside
.; the user's condition is written only when asked, and a write over a change made by
.; another station (a second run started by the hook) is refused with status 42.
.open 1 out.txt
_openrw z, "zak.rda", "zak.rdf"
.setn z.cislo = 1
.sets z.jmeno = "Novak"
.sets z.mesto = "Brno"
.at z
.setn z.cislo = 2
.sets z.jmeno = "Svoboda"
.sets z.mesto = "Praha"
.at z
.setn z.cislo = 3
.sets z.jmeno = "Kral"
.sets z.mesto = "Brno"
.at z
.setn other = 0
_vstbegin f, z, "Brno", (mesto = "Brno")
-
3, 2, "Cislo:", cislo, go:vstup
4, 2, "Mesto:", mesto, ca:volani
5, 2, "Jmeno:", jmeno, go:jinde
6, 2, "Sleva:", sleva
$
_vst f
.write 1 "vst: written " + $exstat
_rewind z
.do(1 = 1)
_read z +
.if($nul = "n") .break
.write 1 $veta + ": " + z.cislo + " " + z.jmeno | " " + z.mesto | " " + z.sleva
.end_do
.; A form that may not add records, over an empty table, returns at once.
_openrw e, "prazdna.rda", "zak.rdf"
_vstbegin g, e
nn
3, 2, "Cislo:", cislo
$
_vstclose g
.write 1 "empty: key " + $symtyp + " written " + $exstat
.close 1
.exit
.vstup:
.write 1 "gosub vstup at record " + z.cislo
.return
.; A hook cannot show its own form again.
.volani: ()
.write 1 "call volani"
.onerr #
_vst f
.write 1 "  its form again: error " + $filerr
.onerr
.end_call
.; Once: another station changes this record's discount meanwhile.
.jinde:
.if(other = 1) .return
.setn other = 1
dos "$(readlink /proc/$PPID/exe)" --headless --drive C=. jinde {002} C:\
.write 1 "other station: " + $exstat
.return
