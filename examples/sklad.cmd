.; Selection conditions: counts and sums over the goods table of zbozi.cmd (run that first).
.; Start it with ./run.sh --drive C=$PWD/examples sklad 'C:\'.
.okno(2,4,12,66,31,2,"Stock",16)
.; sum(: the table, a condition and the field; $strlen counts, $poc1 and $poc2 min and max.
.setn s = sum("C:\zbozi.rda (pocet > 10) cena")
.xyz 2 2 "Goods with more than 10 in stock: " + $strlen + ", prices " + $poc1 + " to " + $poc2
.; The count block: every .se( must hold; .co( names the sums.
_openr z, "C:\zbozi.rda"
.bco z
.se(cena < 15)
.co(kusy = pocet)
.eco
_close z
.xyz 3 2 "Cheaper than 15: " + $strlen + " kinds, " + kusy + " pieces"
.xyz 5 2 "Press a key."
.setn k = key(1)
