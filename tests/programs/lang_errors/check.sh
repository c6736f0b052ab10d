# Three errors were reported (two trapped, one shown): three log entries; the shown one names
# the program (as it was started) and the line.
[ "$(grep -c '^Dne ' chb*.his)" = 3 ]
grep -Eq '^main(\.crt|\.cmp)?:10: error 286: \.end_do bez \.do$' .stderr
