# Every trapped fault left one entry in the error log.
[ "$(grep -c '^Dne ' chb*.his)" = 13 ]
