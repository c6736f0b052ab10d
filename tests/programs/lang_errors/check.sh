# Three errors were reported (two trapped, one shown): three log entries; the shown one names
# the file the program was read from and the line.
[ "$(grep -c '^Dne ' chb*.his)" = 3 ]
grep -Eq '^main\.(cmd|crt|cmp):10: error 286: \.end_do bez \.do$' .stderr
