.; A deleted record in a record form offers restoring, not deleting: the run ends while
.; the form asks "Obnovit větu?", and the record stays deleted.
.open 1 out.txt
_openrw z, "zak.rda", "zak.rdf"
.setn z.cislo = 1
.sets z.jmeno = "Novak"
.at z
.er z
_vstbegin f, z, "Zakaznici"
-
3, 2, "Cislo:", cislo
4, 2, "Jmeno:", jmeno
$
_vst f
_read z, 1
.write 1 "deleted: " + z.#del + " written " + $exstat
.close 1
