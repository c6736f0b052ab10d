.open 1 out.txt
.; the bar opens on the item holding the current value; a greyed item is never chosen
.winmenu "copy"
Soubor~Práce se soubory,S
  Otevřít,open
  Konec,quit,F2
Úpravy,U
  Kopie,copy
  Vložit,paste
$
.ewinmenu "paste", 0
.write 1 "grey=" + $stav
.waitwinmenu v
.write 1 "first=" + v + " " + $stav
.waitwinmenu v
.gwinmenu g
.write 1 "second=" + v + " " + $stav + " " + g
.gwinmenu g
.write 1 "again=" + g
.dwinmenu
.close 1
