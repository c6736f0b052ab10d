.; Window-font mode: a window font at free positions, 3-D frames with title bars, a pixel
.; shadow, a second face through .setfnt and the geometry of the window's font.
.enable substitution
.set_attr 48
cls
.xyz 0,0,Courier New 18 at free positions
.setfnt 2
.xyz 2,0,Arial 16: proportional text 'char(193)'
.setfnt 0
.setshadow 1
.okno(3,4,8,30,31,1,"Okno")
.xyz 0,0,inside 'char(1)+"N"+char(0)'red'char(1)+char(31)+char(0)' back
.xyzl 1,0,line '$wfr' advance '$wfs' lines '$wtr' bottom '$wrd'
.line_char 3,0,183
.line_char 3,0,176
.okno(8,24,6,24,112,2,"Druh"+char(215),16,"pati"+char(195)+"ka")
.xyz 0,0,second window
.setfnt 3
.xyz 2,0,bitmap font, free
.dolni("dole",2)
