.setn x = 1
/i,absent.inc
.setn x = 2
