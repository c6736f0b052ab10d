.; A program reads the words after its name in $args and writes to standard output and
.; standard error through the console device names; a program it starts has its own $args,
.; and the caller's come back when it ends.
.open 1 CON
.open 2 CONERR$
.write 1 "args: [" + $args + "]"
.sets rest = $args
.parse w = rest
.do($strlen >= 0)
.write 1 "word: [" + w + "]"
.parse w = rest
.end_do
show x y
.write 1 "back: [" + $args + "]"
.write 2 "to standard error"
.openr 3 CON
.read 3 line
.do(!$eof)
.write 1 "read: [" + line + "]"
.read 3 line
.end_do
.close 1
.close 2
.close 3
