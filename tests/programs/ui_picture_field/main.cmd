.open 1 out.txt
.; a date picture in a 50-character field: the dots stay, typing skips them
.sets d = ""
.asks(2, 2, 50, , "99.99.9999") d
.write 1 "[" + d + "]"
.; Delete and Backspace do nothing in a picture field; Tab goes to the next group
.sets d = "01.02.2003"
.asks(3, 2, 10, , "99.99.9999") d
.write 1 "[" + d + "]"
.close 1
