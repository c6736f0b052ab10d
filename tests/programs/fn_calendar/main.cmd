.; The working-day calendar of .setday: pr, ne, ps and sv over ranges in either order, one
.; or two yearly sets, and files that cannot be read or hold a bad list.
.open 1 out.txt
.es
.call load("cal.txt")
.call days("1.1.2024 - 7.1.2024", dmr(1, 1, 2024), dmr(7, 1, 2024))
.call days("7.1.2024 - 1.1.2024", dmr(7, 1, 2024), dmr(1, 1, 2024))
.call days("1.1.2025 - 3.1.2025", dmr(1, 1, 2025), dmr(3, 1, 2025))
.call load("cal.txt +2")
.call days("1.1.2025 - 3.1.2025", dmr(1, 1, 2025), dmr(3, 1, 2025))
.call days("30.12.2024 - 2.1.2025", dmr(30, 12, 2024), dmr(2, 1, 2025))
.call days("the whole of 2024", dmr(1, 1, 2024), dmr(31, 12, 2024))
.call load("missing.txt")
.call load("long.txt")
.call load("bad.txt")
.call days("kept after the failures", dmr(1, 1, 2025), dmr(3, 1, 2025))
.close 1
.exit
.load: (f)
.onerr .failed
.setday 'f'
.onerr
.write 1 ".setday " + f
.return
.failed:
.write 1 ".setday " + f + " ! " + $filerr
.end_call
.days: (what, a, b)
.write 1 what + ": pr " + pr(a, b) + " ne " + ne(a, b) + " ps " + ps(a, b) + " sv " + sv(a, b)
.end_call
