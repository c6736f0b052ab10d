.; Counting and summing the records that satisfy record conditions: sum( with its side
.; results and the count block, over live records only; errors leave the table as it was.
.open 1 out.txt
_openrw z, "zbozi.rda"
.sets z.nazev = "jablka"
.setn z.cena = 12.5
.setn z.pocet = 3
_write z, 0
.sets z.nazev = "Hrusky"
.setn z.cena = 20
.setn z.pocet = 7
_write z, 0
.sets z.nazev = "svestky"
.setn z.cena = 0.75
.setn z.pocet = 120
_write z, 0
.sets z.nazev = "jahody"
.setn z.cena = 99
.setn z.pocet = 1
_write z, 0
.sets z.nazev = "smazane"
.setn z.cena = 1000
.setn z.pocet = 50
_write z, 0
.er z
_close z
.setn s = sum("zbozi (pocet >> 2) cena")
.write 1 "sum pocet>2: " + s + " n " + $strlen + " min " + $poc1 + " max " + $poc2
.setn s = sum("zbozi.rda,,cena")
.write 1 "sum all: " + s + " n " + $strlen + " min " + $poc1 + " max " + $poc2
.setn s = sum(@zbozi (nazev == "hrus" || nazev == "-VEST") pocet@)
.write 1 "sum texts: " + s + " n " + $strlen
.setn s = sum("zbozi, (cena == 1/20) pocet-==3,120, cena")
.write 1 "sum range and not in list: " + s + " n " + $strlen
.setn s = sum("zbozi pocet >> 1000 cena")
.write 1 "sum none: " + s + " n " + $strlen + " min " + $poc1 + " max " + $poc2
_openr z, "zbozi.rda"
_read z, 2
.bco z
.se(cena << 50)
.select(nazev == "j")
.co(kusy = pocet, celkem = z.cena)
.eco
.write 1 "count j and cena<50: " + $strlen + " kusy " + kusy + " celkem " + celkem
.begin_count z
.sb(nazev == "+Hr")
.end_count
.write 1 "count exact Hr: " + $strlen
.bco z
.eco
.write 1 "count all live: " + $strlen
_cstat z
.write 1 "current record kept: " + $veta + " " + z.nazev
.onerr .e1
.setn s = sum("zbozi (barva == 1) cena")
.e1:
.write 1 "unknown field: " + $filerr
.onerr .e2
.setn s = sum("zbozi nazev")
.e2:
.write 1 "text field: " + $filerr
.onerr .e3
.se(cena == 1)
.e3:
.write 1 "outside its block: " + $filerr
.onerr .e4
.bco z
.pr(x)
.eco
.e4:
.write 1 "not in the block: " + $filerr
.onerr .e5
.setn s = sum("chybi cena")
.e5:
.write 1 "missing table: " + $filerr
_close z
.close 1
