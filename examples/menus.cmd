.; menus.cmd (UTF-8 with its byte order mark): a choice list and a pull-down menu (run: ./run.sh --drive C=examples menus C:\)
cls
.setmen(2, "se")
.menu(3, 5) fruit, "Ovoce"
"Jablko"
"Hruška"
"Švestka"
.endmen
.xyz 12,5,"Vybráno: " + fruit
.sets choice = ""
.pdmenw choice 1 1
Soubor,S
  &Otevřít,open
  &Konec,quit
Nápověda,help
$
.xyz 13,5,"Menu: " + choice + " (" + $vstpol + ")"
.asks done Konec
