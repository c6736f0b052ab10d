.; Keys as a program reads them: physical keys through the tables, compositions, the queue limit.
.open 1 out.txt
.setn n = 0
.do(1 = 1)
.getkey k
.if(k = 27) .break
.if(k = 120) .inc n
.if(k != 120) .write 1 "" + k + " " + $key
.end_do
.write 1 "x keys read: " + n
.gt name
.write 1 "name:" + name + "."
.close 1
