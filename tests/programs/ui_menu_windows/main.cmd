.setmenw 31, 78
.opnmen(2, 2) a, "Prvni"
"Jedna"
"Dve"
.endmen
.opnmen(4, 12) b
"Tri"
"Ctyri"
.endmen
.open 1 out.txt
.write 1 a + " " + b
.close 1
.remmen(2)
.xyz 10,0,"stpmen"
.stpmen
