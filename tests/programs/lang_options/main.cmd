.; Options: line substitution on and off and its rules, a failed substitution, an unknown
.; option, and the rm option running "@rm" once the program has ended.
.open 1 out.txt
.setn n = 4
.sets name = "n"
.es
.write 1 "value of 'name' is " + 'name'
.onerr .failed
.write 1 "broken 'name + ' quote"
.failed:
.write 1 "failed substitution " + $filerr
.; How substitution reads a line: text in double quotes left alone, `''` for one apostrophe.
.dstxt
.write 1 "kept 'name' in quotes, " + 'name'
.estxt
.esdouble
.write 1 "it''s 'name'"
.dsdouble
.ds
.write 1 "plain 'name'"
.onerr .unknown
.enable nonsense
.unknown:
.write 1 "unknown option " + $filerr
.close 1
.enable rm
