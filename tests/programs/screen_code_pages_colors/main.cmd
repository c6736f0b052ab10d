.; The init file's colour slots through $cNN and brv, and the case and conversion
.; functions in the internal code page in force.
.open 1 out.txt
.write 1 "slots " + $c00 + $c01 + $c02 + $c05 + $c40 + $c99
.write 1 "brv " + brv(0) + " " + brv(1) + " " + brv(2) + " " + brv(5) + " " + brv(40) + " " + brv(99)
.; Code page 0: 0xA7 is no letter; the accented letters have their partners.
.write 1 "cp0 up(167)=" + numb(up(char(167))) + " up(193)=" + numb(up(char(193))) + " lo(225)=" + numb(lo(char(225)))
.write 1 "cp0 conv(193, 1)=" + numb(conv(char(193), 1)) + " cdpg(160, 1)=" + numb(cdpg(char(160), 1)) + " conv(193, 0)=" + numb(conv(char(193), 0))
.; Code page 5 (1250): the same letters have other codes.
.codepage 5
.write 1 "cp5 up(225)=" + numb(up(char(225))) + " lo(193)=" + numb(lo(char(193))) + " up(167)=" + numb(up(char(167)))
.write 1 "cp5 conv(225, 1)=" + numb(conv(char(225), 1)) + " cdpg(160, 1)=" + numb(cdpg(char(160), 1)) + " conv(225, 6)=" + numb(conv(char(225), 6))
.codepage 0
.close 1
