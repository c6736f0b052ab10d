# The log keeps each line's keyword.
grep -a -q '^\.goto nowhere' chb*.his
