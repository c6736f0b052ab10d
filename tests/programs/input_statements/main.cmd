.; The keyboard statements: waiting, testing, queueing, keyboard files, hot key, mouse.
.open 1 out.txt
.; Nothing is typed ahead yet: clearing the keys loses none of the script.
.clear $key
.pause
.write 1 ".pause: " + $key + " " + $exstat
.wait
.write 1 ".wait: " + $key + " " + $exstat
.wtest
.write 1 ".wtest: " + $exstat
.setn i = 0
.do(i < 130)
.put $key 65
.inc i
.end_do
.setn n = 0
.do(1 = 1)
.wtest
.if($exstat != 65) .break
.inc n
.end_do
.write 1 ".put $key 130 times, keys there: " + n + ", then " + $exstat
.put $key "xy", 315
.write 1 ".put $key kept: " + $exstat
.gt a
.gt b
.gt c
.write 1 ".gt: " + a + b + c
.setr "r"
.put $key 66
.getkey k
.write 1 ".setr first: " + k
.getkey k
.setkey "cz.kla"
.getkey k
.write 1 "keyboard file: 2 types " + k
.getkey k
.write 1 "then " + k
.onerr .bad
.setkey "bad"
.bad:
.write 1 "bad keyboard file: error " + $filerr
.onerr .bad2
.setkey menu 20 5
.bad2:
.write 1 "setkey past the list: error " + $filerr
.external_hotkey 316
.getkey k
.write 1 "hot key: " + k
.putmouse(3, 4)
.getmouse r, c
.write 1 "mouse at " + r + "," + c + " buttons " + $exstat
.onerr .bad3
.setmouse(7)
.bad3:
.write 1 "setmouse(7): error " + $filerr
.close 1
