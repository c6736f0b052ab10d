.; .askn takes the decimal comma when it is the decimal point and says why it refuses a
.; line; a program that asks until the answer suits it ends when the key script runs out.
.open 1 out.txt
.decimal_point ","
.askn n Castka
.write 1 "n=" + n
.decimal_point "."
.askn m Cislo
.write 1 "m=" + m
.enable display
.ask yes Dale
.write 1 "ask gave " + {yes ? "yes" : "no"}
.disable display
.setn k = 0
.do(k = 0)
.asks s Jmeno
.if(s = "ok") .setn k = 1
.end_do
.write 1 "not reached"
.close 1
