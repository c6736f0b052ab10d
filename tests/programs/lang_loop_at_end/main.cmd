.; A long loop that ends the file: leaving it runs off the end of the program.
.setn i = 0
.setn s = 0
.setn k = 0
.open 1 out.txt
.do(i < 1000000)
.setn i = i + 1
.inc k
.if(k = 3) .setn s = s + i ; .setn k = 0
.if(i = 1000000) .write 1 "i=" + i + " s=" + s
.end_do
