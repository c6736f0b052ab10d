.start:
.call show(1)
.exit
.show: (x)
.xy 1,1,x
.end_call
