.; User files: write, append, read to the end, the numbered errors of misuse.
.open 3 lines.txt
.write 3 "first"
.write 3 ""
.close 3
.opena 3 lines.txt
.write 3 "third"
.close 3
.open 1 out.txt
.openr 2 lines.txt
.do(1 = 1)
.read 2 line
.if($eof) .break
.write 1 "read " + $strlen + ": " + line
.end_do
.write 1 "at end " + $strlen
.close 2
.onerr .in_use
.open 1 other.txt
.in_use:
.write 1 "number in use " + $filerr
.onerr .not_open
.read 5 line
.not_open:
.write 1 "not open " + $filerr
.onerr .bad_number
.open 26 x.txt
.bad_number:
.write 1 "bad number " + $filerr
.onerr .missing
.openr 4 missing.txt
.missing:
.write 1 "missing " + $filerr
.; Kamenický text: written, appended, read back
.openk 6 kam.txt
.write 6 "čaj"
.close 6
.openak 6 kam.txt
.write 6 "ů"
.close 6
.open8 7 kam_read.txt
.openl 6 kam.txt
.read 6 line
.write 7 line
.read 6 line
.write 7 line
.close 6
.close 7
.close 1
