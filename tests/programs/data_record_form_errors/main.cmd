.; Errors of form definitions: a field the table lacks, a bad item line, an unknown option,
.; a form never defined, and a definition without its closing `$` (source only: the compiler
.; refuses such a program).
.open 1 out.txt
_openrw z, "lide.rda", "lide.rdf"
.goto .start
.bad:
.write 1 "no closing $: " + $filerr
.close 1
.exit
.start:
.onerr #
_vstbegin f, z
-
3, 2, "Jmeno:", prijmeni
$
.write 1 "unknown field: " + $filerr
.onerr #
_vstbegin f, z
-
3, "Jmeno:", jmeno
$
.write 1 "item line: " + $filerr
.onerr #
_vstbegin f, z
qq
$
.write 1 "option: " + $filerr
.onerr #
_vst g
.write 1 "no such form: " + $filerr
.onerr .bad
_vstbegin f, z
-
3, 2, "Jmeno:", jmeno
