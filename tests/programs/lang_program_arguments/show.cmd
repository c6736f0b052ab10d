.open 5 CON
.write 5 "show: [" + $args + "]"
.close 5
