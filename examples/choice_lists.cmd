.; choice_lists.cmd (UTF-8 with its byte order mark): the list forms side by side
cls
.; .txtmen( takes its items from a text, .setmen( gives the next list search by typing
.setmen(1, "se")
.txtmen(2, 2) city = "Brno" + char(13) + char(10) + "Ostrava" + char(13) + char(10) + "Praha"
.xyz 20,2,"Město: " + city
.; .opnmen( leaves its list on the screen; .remmen( closes it again
.opnmen(2, 30) size, "Velikost"
"malá"
"velká"
.endmen
.; .wmenu( draws its items inside the current window, without a frame
.okno(8, 2, 6, 30)
.wmenu(1, 1) colour
"červená"
"zelená"
.endmen
.remwin(-1)
.remmen(1)
.xyz 21,2,"Velikost " + size + ", barva " + colour
.; .bigmen( takes the lines of a file: this program itself
.bigmen(2, 40, 12, 36) line = "choice_lists.cmd"
.xyz 22,2,"Řádek " + line
.asks done Konec
