.; The text of a reported error reaches standard error as readable UTF-8.
.setn big = 999999999999999999 * 10
