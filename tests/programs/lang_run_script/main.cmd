.; a missing program whose .sh script exists runs that script; its argument stays one word
run tool "a b; $(touch pwned)" 
.open 1 out.txt
.write 1 "ex=" + $exstat
.close 1
