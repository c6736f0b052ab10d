.opena 1 out.txt
.write 1 "leave: " + early()
.write 1 "not reached"
.exit
.early: ()
.write 1 "early ends the program"
.exit
.end_call
