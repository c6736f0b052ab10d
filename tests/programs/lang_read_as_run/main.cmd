.; Lines are read as they run: a section or an include is decided when its line is read.
.open 1 out.txt
.define alpha
#ifdef alpha
.write 1 "ifdef after define"
#else
.write 1 "ifdef decided before define"
#endif
.setn v = 3
#if(v = 3)
.write 1 "if after setn"
#else
.write 1 "if decided before setn"
#endif
.open 2 gen.inc
.write 2 @.write 1 "generated include"@
.close 2
/i,gen.inc
.onerr .missing
/i,nosuch.inc
.write 1 "missing include not trapped"
.missing:
.write 1 "missing include " + $filerr + " line " + $poc1
.onerr #
/i,nosuch.inc
.if(error) .write 1 "include skipped " + $filerr + " line " + $poc1
.onerr .deep
/i,d1.inc
.write 1 "deep include not trapped"
.deep:
.write 1 "eleventh include " + $filerr
.close 1
.; Not trapped: reported, with the calling program's line in the log.
"inner"
