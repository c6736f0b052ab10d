.start:
.call show(1)
.call show(22)
.exit
.show: (x)
.xy 1,x,"row " + x
.end_call
