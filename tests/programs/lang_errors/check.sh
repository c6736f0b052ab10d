# Three errors were reported (two trapped, one shown): three log entries.
[ "$(grep -c '^Dne ' chb*.his)" = 3 ]
