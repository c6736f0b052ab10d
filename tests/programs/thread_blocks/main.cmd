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
.close 1
