.; A time limit stops a program that would loop for ever, and the run ends cleanly.
.open 1 out.txt
.write 1 "started"
.close 1
end -1
.setn i = 0
.do(1 = 1)
.setn i = i + 1
.end_do
