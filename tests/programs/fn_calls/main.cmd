.; Functions that run TELUN code or read keys: call and gsb in a nested statement loop, a
.; subroutine called by an unknown function name, key(0) and key(n).
.open 1 out.txt
.setn g = 1
.setn r = call("show") + 5
.write 1 "call gave " + r + ", local seen after: " + strl(atps("inner"))
.setn r = gsb("bump") + gsb(".bump")
.write 1 "gsb gave " + r + ", g=" + g
.if(gsb("bump") = 0) .write 1 "in a condition, g=" + g
.setn r = call("twice"); .write 1 "same line goes on, g=" + g
.write 1 "abcd(3)=" + abcd(3) + " abcd(abcd(1))=" + abcd(abcd(1))
.write 1 "key(0)=" + key(0) + " key(1)=" + key(1) + " key(0)=" + key(0)
.write 1 "after the keys: key(0)=" + key(0) + " key(1)=" + key(1)
.write 1 "refr()=" + refr()
.write 1 "conv=" + numb(conv(char(195), 5)) + " cdpg=" + numb(cdpg(char(232), 5))
.close 1
.exit
.bump:
.setn g = g + 1
.return
.show: ()
.sets inner = "set inside"
.write 1 "show: $strlen=" + $strlen
.end_call
.twice: ()
.setn g = 10
.setn r = gsb("bump") + gsb("bump")
.write 1 "twice: own g=" + g
.end_call
.abcd: (n)
.return(n * 3)
.end_call
