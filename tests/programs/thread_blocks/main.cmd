.; Thread blocks: the collected calls run on worker threads one after another in block order
.; (each copy reads the file the one before wrote), .wait_thr joins them and $filerr is 0;
.; .ifnth runs its line outside a block and passes it over while one is collected or runs.
.open 1 out.txt
.ifnth(1 = 1) .beep; .write 1 "ifnth outside"
.begin_thr
.ifnth(1 = 1) .beep; .write 1 "ifnth inside"
%pip
b.txt=a.txt
%
pip c.txt=b.txt|d.txt=c.txt|e.txt=d.txt
%pip
f.txt=e.txt
%
; the block's own line
.end_thr
.ifnth(1 = 1) .beep; .write 1 "ifnth running"
.wait_thr
.write 1 "joined " + $filerr
.ifnth(1 = 1) .beep; .write 1 "ifnth after"
.; A block of one class-5 call: its parameter file has one line for each | part.
.begin_thr
pip g.txt=a.txt|h.txt=a.txt|i.txt=a.txt
.end_thr
.wait_thr
.write 1 "second " + $filerr
pip three.txt=thread02.bak
.; .testfile lines of a block pass over module calls: the first number when the file cannot
.; be opened, the second when it can, the third when a wildcard name matches; -1 ends the block.
.begin_thr
.testfile nosuch.txt 1 0
%pip
x.txt=a.txt
%
.testfile a.txt 0 1
pip y.txt=a.txt
.testfile *.txt 0 0 1 0
pip w.txt=a.txt
%pip
j.txt=a.txt
%
.wait_thr 1
.testfile a.txt 0 -1
pip z.txt=a.txt
.end_thr
.wait_thr
.write 1 "third " + $filerr
pip third.txt=thread01.bak
.close 1
.; A block the program does not join: the run waits for it at its end.
.begin_thr
%pip
k.txt=a.txt
%
.end_thr
