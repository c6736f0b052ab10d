.; Shell commands beyond the file commands: text and file search, diff, where, label,
.; outside programs, cls and exit. Listings go to the screen; counts to $exstat.
md data
.open 1 data\a.txt
.write 1 "apple pie"
.write 1 "plum jam"
.write 1 "apple juice"
.close 1
.open 1 data\b.txt
.write 1 "apple pie"
.write 1 "pear jam"
.close 1
md sub\deeper
copy data\b.txt sub\deeper\c.txt
.open 1 out.txt
cls
find apple data\*.txt
.write 1 "find: " + $exstat
find- apple data\a.txt
.write 1 "find-: " + $exstat
search jam data\*.txt
.write 1 "search: " + $exstat
.; A link back up the tree is not followed, so the search ends.
dos ln -s .. sub/deeper/up
fnd c.txt
.write 1 "fnd: " + $exstat
fnd- c.txt
.write 1 "fnd-: " + $exstat
diff data\a.txt data\b.txt
.write 1 "diff: " + $exstat
where data\a.txt
.write 1 "where data\a.txt: " + $exstat
where nothing_here
.write 1 "where nothing_here: " + $exstat
.; Arguments reach the program as they are: a quote or a ; is no shell syntax.
run sh -c "exit 3"
.write 1 "run: " + $exstat
exe sh -c "exit 4"
.write 1 "exe: " + $exstat
cmd exit 5
.write 1 "cmd: " + $exstat
.; wait takes the one key of the key script.
wait
.setn k = key(0)
.write 1 "after wait, key(0) gives " + k
dos test -f data/a.txt && exit 7
.write 1 "dos: " + $exstat
run test "a;b'c" = "a;b'c"
.write 1 "run with odd words: " + $exstat
run touch "made&&touch injected"
.test made&&touch injected
.write 1 "one file of that name: " + $exstat
.; start goes on at once; the program it started leaves its file a little later.
start sh -c "echo started > started.txt"
.write 1 "start: " + $exstat
.setn tries = 0
.test started.txt
.do($exstat = 0 & tries < 1000)
.delay 1
.inc tries
.test started.txt
.end_do
.write 1 "the started program ran: " + $exstat
.onerr .no_words
run
.no_words:
.write 1 "run without a program: " + $filerr
.onerr .no_file
find apple data\*.none
.no_file:
.write 1 "find without files: " + $filerr
.close 1
exit
.open 1 out.txt
.write 1 "not reached"
