.define extra
mm main
.open 1 out.txt
.write 1 "mm=" + $exstat
%mnu main, v
.write 1 "v=" + v + " " + $stav
mm bad
.write 1 "bad=" + $exstat
.; a menu too large for memory runs from its swap file
.open 2 big.mnu
.setn i = 1
.do(i <= 2000)
.write 2 char(34) + "Polozka " + i + char(34) + "," + char(34) + "v" + i + char(34)
.inc i
.end_do
.write 2 "$"
.close 2
%mnu big, w
.write 1 "big=" + w
.close 1
