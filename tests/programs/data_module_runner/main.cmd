.; The module runner: a block call, a one-line call with its parts, a module that does
.; nothing, one this build lacks (error 700, trappable, the block passed over) and an empty
.; block whose parameters are asked.
.open 1 out.txt
%pip
b.txt=a.txt
%
.write 1 "block " + $exstat
pip c.txt=a.txt|d.txt=a.txt
.write 1 "line " + $exstat
%spr
anything
%
.write 1 "spr"
.onerr .lacks
%xml
x
%
.write 1 "not reached"
.lacks:
.onerr
.write 1 "lacks " + $filerr
%pip
%
.write 1 "asked " + $exstat
.close 1
