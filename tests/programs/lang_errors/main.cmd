.onerr #
.goto nowhere
.if(error) .onerr .trapped
.return
.exit
.trapped:
.open 1 out.txt
.write 1 "filerr " + $filerr + " line " + $poc1
.close 1
.end_do
