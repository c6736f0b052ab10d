.; Shell commands: directories, file copies and renames through the file operations,
.; the run's own date and time, and the numbered errors of failing ones.
.open 1 out.txt
md a\b\c
.testfile a\b\c
.write 1 "md made a\b\c: " + $exstat
cd a
cd b
cd..
cd\
.write 1 "cd forms done"
.open 2 data.txt
.write 2 "abc"
.close 2
copy data.txt a\b\one.txt
copy a\b\one.txt a\b\*.bak
ren a\b\one.bak a\b\two.txt
copy a\b\*.txt a\b\c
.write 1 "copied " + $exstat
del a\b\c\*.txt
.write 1 "deleted " + $exstat
.onerr .no_file
del a\b\*.bak
.no_file:
.write 1 "nothing to delete " + $filerr
.onerr .not_empty
rd a\b
.not_empty:
.write 1 "rd of a full directory " + $filerr
rd a\b\c
.onerr .no_dir
cd nowhere
.no_dir:
.write 1 "cd nowhere " + $filerr
date 74912
time 13,14,15
.write 1 "date " + $date
.if($time >= "13:14:15" & $time < "13:14:45") .write 1 "time set"
.close 1
dir a\b
