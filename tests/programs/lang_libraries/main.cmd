.; Library members, macros and the own key list.
.open 1 out.txt
.onerr .no_lib
##greet
.no_lib:
.write 1 "no library " + $filerr
.lib tools
.sets who = "world"
##greet
.setn n = 3
##TWICE
##twice
.macro shout
.write 1 "macro " + who
##greet
.end_macro
.write 1 "after definition"
.sets who = "you"
##shout
.; a macro of a library member's name wins
.macro greet
.write 1 "greet macro"
.end_macro
##greet
.rmlib
##shout
.onerr .unknown
##twice
.unknown:
.write 1 "unknown member " + $filerr
.onerr .missing
.lib nosuch
.missing:
.write 1 "missing library " + $filerr
.onerr .lone_end
.end_macro
.lone_end:
.write 1 "lone end " + $filerr
.my_key 13, 27, 256 + 59
.my_key #
.onerr .many
.my_key 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30
.many:
.write 1 "too many keys " + $filerr
.close 1
