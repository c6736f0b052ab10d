.; Framed windows with shadows over a filled screen; coloured text through attribute escapes.
.; With the file "fill.flg" the run ends before the windows; with "close.flg" they are closed
.; again, with "hide.flg" hidden and shown.
.enable substitution
.sets line = ""
.setn i = 0
.do(i < 8)
.sets line = line + "TELUN-0" + i + "-"
.setn i = i + 1
.end_do
.setn r = 0
.setn b = 0
.do(r < 25)
.set_attr 16 * b + 8 + b
.xyz 'r','0','line'
.setn r = r + 1
.setn b = b + 1
.if(b = 7) .setn b = 0
.end_do
.testfile fill.flg
.if($exstat >= 0) .exit
.setshadow 1
.okno(3,5,10,40,31,1,"Double")
.xyz 0,1,plain 'char(1)+"N"+char(0)'yellow on red'char(1)+char(30)+char(0)' back
.xyz 2,1,'char(1)+"/"+char(0)'white on green
.frame 1,"Double",0,"left footer",0
.okno(8,30,12,36,112,2,"Single",16,"foot")
.xyz 1,1,lines merge:
.line_char 3,2,183
.line_char 3,2,176
.line_char 3,4,248
.line_char 3,4,176
.line_char 3,6,183
.line_char 3,6,176,1
.okno(15,60,6,18,79,4,"Four")
.xyzn Esc 'char(193)'
.testfile close.flg
.if($exstat >= 0) .remwin(2)
.testfile hide.flg
.if($exstat >= 0) .clswin(4); .clswin(3); .clswin(2); .opnwin(2); .opnwin(3); .opnwin(4)
