.; F10 opens the expression calculator: its keys never reach the program
.open 1 out.txt
.getkey k
.write 1 "key=" + k
.setn v = kalk(0, 0, 1)
.write 1 "kalk=" + v
.close 1
