.; menu_bar.cmd (UTF-8 with its byte order mark): the program menu bar (the window's own in the
.; desktop, the top row elsewhere), a greyed item, and a wait for a choice
cls
.winmenu "open"
Soubor~Práce se soubory,S
  Otevřít~Otevře soubor,open
  Konec,quit,F2
Úpravy,U
  Kopie,copy
  Vložit,paste
$
.ewinmenu "paste", 0
.waitwinmenu choice
.xyz 20,2,"Zvoleno: " + choice + " (" + $vstpol + ")"
.dwinmenu
.asks done Konec
