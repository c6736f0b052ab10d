# The report of the include that is not trapped names both program levels.
grep -a -q '^main:00034 ' chb*.his
grep -a -q '^inner:00002 ' chb*.his
