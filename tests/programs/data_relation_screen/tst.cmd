tst spatna
.open 1 tst.txt
.write 1 "bad " + $exstat
.close 1
