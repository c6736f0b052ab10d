.open 1 out.txt
.; a list of one item: Up and Down keep it, Enter chooses it
.menu(2, 2) n, "Jedna"
"Sama"
.endmen
.write 1 "one=" + n
.; search by typing: "hr" finds Hruska, Backspace and Tab go on from the typed start
.setmen(1, "se")
.menu(2, 2) n
"Jablko"
"Hruska"
"Hrach"
"Banan"
.endmen
.write 1 "search=" + n
.; marking: Alt+T, Ins, Ctrl+T marks all, Ctrl+U none, keypad minus
.setmen(1, "ma")
.txtmen(2, 2) n = "a" + char(13) + char(10) + "b" + char(13) + char(10) + "c"
.write 1 "marked=" + n + " " + mdnu(0) + mdnu(1) + mdnu(2) + mdnu(3)
.; a pull-down menu: Left on the first top item goes to the last; &Konec answers k
.sets v = ""
.pdmenw v
Soubor,S
  Otevrit,open
  &Konec,quit
Upravy,U
Napoveda,help
$
.write 1 "left=" + v + " " + $stav
.pdmenw v
Soubor,S
  Otevrit,open
  &Konec,quit
$
.write 1 "hot=" + v + " " + $vstpol
.pdmenw v
Soubor,S
  Otevrit,open
  &Konec,quit
$
.write 1 "alt=" + v
.; the current value opens the path to its item
.sets v = "open"
.pdmenw v 3 2, hm
Soubor,S
  Otevrit,open
  &Konec,quit
$
.write 1 "current=" + v
.; a list higher than the screen
.onerr high
.setn rows = 0
.txtmen(0, 0, 50, 10) n = "x"
.high:
.write 1 "high=" + $filerr
.close 1
