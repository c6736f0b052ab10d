.; Loops whose every statement runs by its kept step after the first pass; the statements
.; themselves change what the steps rely on and must get the general rules' results.
.open 1 out.txt
.; A sum that gains places, then passes 18 digits (an error), inside an all-kept loop.
.setn i = 0
.setn s = 0
.setn h = 0
.do(i < 6)
.setn i = i + 1
.if(i = 3) .setn h = 0.5
.setn s = s + h
.end_do
.write 1 "i=" + i + " s=" + s
.setn big = 999999999999999200
.setn n = 0
.onerr .past
.do(n < 3)
.inc n
.setn big = big + 400
.end_do
.past:
.write 1 "n=" + n + " big=" + big + " error " + $filerr
.; .ifnot, .else on the line, .dec and a loop whose condition is false on its first run.
.setn a = 0
.setn b = 0
.setn r = 0
.do(r < 3)
.inc r
.setn j = 5
.do(j < r)
.dec j
.end_do
.ifnot(r = 2) .inc a .else .inc b
.end_do
.write 1 "a=" + a + " b=" + b + " j=" + j
.setn j = 0
.do(j > -3)
.dec j
.end_do
.write 1 "j=" + j
.; A variable that becomes a text and a number again between two runs of a kept loop,
.; and a new variable made meanwhile.
.setn m = 0
.do(m < 2)
.setn k = 0
.do(k < 3)
.inc k
.end_do
.setn m = m + 1
.sets k = "text " + k
.write 1 "m=" + m + " k=" + k
.if(m = 1) .setn later = 1
.end_do
.; A .dec whose exact result leaves the number's capacity inside a kept loop: the error
.; belongs to the .dec's own line.
.setn b = -3
.setn n = 0
.onerr .dec_failed
.do(n < 40)
.if(-4 <> n) .dec b
.do(n < 24)
.inc n
.setn b = 1.25 * b / 2
.end_do
.inc n
.end_do
.dec_failed:
.write 1 "dec: error " + $filerr + " on line " + $poc1 + " after " + n + " passes"
.; One .goto outside any subroutine, run at the top level and again while a call is open
.; (the subroutine jumped out to it): it finds the global label both times, in source and
.; compiled programs alike, though the subroutine has a label of that name.
.setn pass = 0
.global pass
.back:
.inc pass
.goto where
.here:
.; The loop stack fills through a kept .do: error 289 when a 51st loop opens (the loop
.; left by .onerr above is still open, so at depth 24).
.setn depth = 0
.onerr .full
.gosub .nest
.full:
.write 1 "loops " + $filerr + " at depth " + depth
.close 1
.exit
.scoped: ()
.goto back
.where:
.write 1 "the subroutine's where, pass " + pass
.end_call
.nest:
.do(1 = 1)
.do(2 = 2)
.inc depth
.gosub .nest
.end_do
.end_do
.where:
.write 1 "global where, pass " + pass
.if(pass = 1) .call scoped()
.goto here
