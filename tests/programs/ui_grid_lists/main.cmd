.; lists of cells separated by | shown as aligned columns
.grdmen(2, 2) n, "Sklad"
"Jablka|12|kg"
"Hrusky|7|kg"
"Svestkove povidla|2|sklenice"
.endmen
.grdtxt(2, 2) m = "a|1" + char(13) + char(10) + "bbbb|22"
.open 1 out.txt
.write 1 "" + n + " " + m
.close 1
