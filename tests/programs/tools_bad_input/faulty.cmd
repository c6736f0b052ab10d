.a:
.setn x = 1
.a:
/i,nothere.inc
.exit
