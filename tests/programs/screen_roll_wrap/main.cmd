.; Word-wrapped text, a window turned by .roll, pixel positions, cls( and .writeside(.
.okno(1,1,6,30,7,2,"Roll")
.xyz 0,0,line one
.xyz 1,0,line two
.xyz 2,0,line three
.xyz 3,0,line four
.roll 1
.roll -3
.roll 5
.okno(8,1,7,22,7,2)
.xywr 0,1,12,"The quick brown fox jumps over the lazy dog; an extraordinarily long word."
.writeside(1,"wrapped",2)
.okno(1,40,6,30,7,1,"Pixels")
.xyx 33,17,"at 33,17"
.xyrx 48,0
.xyzn here
cls(0,10,2,5,112)
.okno(16,40,5,20,7,2)
.xyz 0,0,gone
cls(30)
.xyzn cleared in 30
.writeside(7,"x")
