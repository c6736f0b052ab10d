.; The rounding switch: .enable round rounds divisions and rescaled results half away from
.; zero, .disable round truncates again; an option name must be a whole known word.
.open 1 out.txt
.enable round
.setn h:1 = 0.25
.write 1 "on: 7/2=" + (7 / 2) + " -7/2=" + (-7 / 2) + " 0.25 to 1 place=" + h
.setn q:2 = 2 / 3
.write 1 "on: q:2 = 2/3 gives " + q
.disable round
.setn h:1 = 0.25
.setn q:2 = 2 / 3
.write 1 "off: 7/2=" + (7 / 2) + " -7/2=" + (-7 / 2) + " 0.25 to 1 place=" + h + " q:2=" + q
.onerr .bad1
.enable roundx
.write 1 "roundx accepted"
.bad1:
.write 1 "enable roundx: error " + $filerr
.onerr .bad2
.disable nosuchoption
.bad2:
.write 1 "disable nosuchoption: error " + $filerr
.close 1
