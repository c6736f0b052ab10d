.; Windows moved with what they cover, resized, put back, measured into variables, inside
.; the current one and sized to a text. With "fill.flg" the run ends before the windows, with
.; "close.flg" they all close again at the end.
.enable substitution
.setn r = 0
.setn b = 0
.do(r < 25)
.set_attr 16 * b + 8
.setn b = b + 1
.if(b = 7) .setn b = 0
.xyz 'r',0,................................................................................
.setn r = r + 1
.end_do
.testfile fill.flg
.if($exstat >= 0) .exit
.set_attr 7
.win1(1,2,5,24,31,"Moved")
.xyz 0,0,moved twice
.swin2(3,10,4,20,79,"Over")
.xyzn stays on top
.movwin 12,4,2
.movwin 14,6,2
.winsize(5,30,2)
.getwin(2,t,l,h,w,hid)
.xyz 1,0,'t' 'l' 'h' 'w' 'hid'
.wino(1,50,3,12,112)
.xyzn no frame
.movwin 2,60
.putwin
.win(8,50,8,28,7,4,"Sub")
.subwin(1,1,3,12,32)
.xyzn inside
.winw(-1,-1,"Centred"+char(10)+"text window",30,1,"Msg")
.winw3(20,60,"blocks")
.testfile close.flg
.if($exstat >= 0) .remwin(2)
