.; Output forms, geometry values, a prompt with its echo, and a missing parenthesis.
.xyz 1,0,XXXXXXXXXX
.xyz 1,0,ab   
.xy 2,0,"cols=" + $wts
.xyr 2,12,$hhr
.okno(3,2,6,20,7,2,"T")
.xyz 0,0,in=
.xy 0,3,$wts; .xyzn ,
.xyzn $wtr (literal)
.asks name Name?
.xyz 3,0,"got " + name
.okno(1,1,2,2
