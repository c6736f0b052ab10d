.; A block whose second module fails: the first module's copy is whole, the modules after the
.; failure do not run, "thread01.his" keeps the part the dispatcher read and $filerr is 1.
.; (The .wait_thr lines make the dispatcher's reading deterministic.)
.open 1 out.txt
.begin_thr
%pip
b.txt=a.txt
%
.wait_thr
%pip
x.txt=nosuch.txt
%
.wait_thr
%pip
c.txt=a.txt
%
.end_thr
.wait_thr
.write 1 "joined " + $filerr
.; The next block starts clean.
.begin_thr
pip d.txt=a.txt
.end_thr
.wait_thr
.write 1 "next " + $filerr
.close 1
