.; File tests, the file search, string edits and binary files.
.open 1 out.txt
.test data.bin
.write 1 "test " + $exstat
.test nosuch.bin
.write 1 "test missing " + $exstat
.test_path folder
.write 1 "path " + $exstat
.test_path data.bin
.write 1 "path of a file " + $exstat
.testa data.bin
.write 1 "writable " + $exstat
.size data.bin
.write 1 "size " + $exstat
.size nosuch.bin
.write 1 "size missing " + $exstat
.find f = "*.bin"
.write 1 "found " + f + " " + $strlen
.find f
.write 1 "then " + $strlen + " " + $eof
.sets line = "  alpha beta;gamma  "
.parse w = line
.write 1 "word [" + w + "] rest [" + line + "]"
.parse w = line, ";"
.write 1 "word [" + w + "] rest [" + line + "]"
.parse w = line
.parse w = line
.write 1 "none " + $strlen
.sets s = "  mid  "
.left- s
.write 1 "[" + s + "]"
.right+ s 6
.write 1 "[" + s + "]"
.right- s
.left+ s 5
.write 1 "[" + s + "]"
.left- s 3
.right- s 1
.write 1 "[" + s + "]"
.bopenrw 2 data.bin
.bread 2 b, 3
.write 1 "read " + b + " " + $strlen
.bmove 2 2
.bread 2 b
.write 1 "after move " + b + " at " + $exstat
.bfind 2 "hi"
.write 1 "find " + $exstat
.bwrite 2 "HI"
.bfind 2 "zz"
.write 1 "find missing " + $exstat
.babsmv 2 0
.bset 2 65, 2
.babsrd 2 b, 8, 5
.write 1 "absolute " + b + " " + $strlen + " " + $eof
.bread 2 b, 4
.write 1 "end " + $strlen + " " + $eof
.bsize 2
.write 1 "bsize " + $exstat
.bclose 2
.bopenw 3 copy.bin
.bwrite 3 "AAcdefgHIj"
.bclose 3
.bcomp "data.bin", "copy.bin"
.write 1 "same " + $exstat
.bopenw 3 copy.bin
.bwrite 3 "AAcd"
.bclose
.bcomp "data.bin", "copy.bin"
.write 1 "differ at " + $exstat
.onerr .read_only
.bopenr 4 data.bin
.bwrite 4 "x"
.read_only:
.write 1 "read only " + $filerr
.onerr .not_open
.bread 9 b
.not_open:
.write 1 "not open " + $filerr
.onerr .bad_count
.bread 4 b, -1
.bad_count:
.write 1 "bad count " + $filerr
.close 1
