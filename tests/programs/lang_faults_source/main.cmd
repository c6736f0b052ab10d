.; Faults that the compiler refuses, so that only a source program can meet them.
.open 1 out.txt
.onerr .f1
.end_call
.f1:
.write 1 "end_call outside " + $filerr
.close 1
