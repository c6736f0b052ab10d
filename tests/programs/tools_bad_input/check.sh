# tlcmp and trtxt on files that do not exist: the listing says so, standard error names the
# error with its message text, and the exit code is 1. A source with errors: each is on
# standard error as FILE:LINE: TEXT as well.
bin=$(dirname "$WINTELUN")
set +e
"$bin/tlcmp" nosuch >out.txt 2>err.txt; code=$?
set -e
test $code = 1
grep -q 'nosuch.cmd nepřeložen!' out.txt
grep -q '^tlcmp: error 1: ' err.txt
set +e
"$bin/trtxt" nosuch.txt >out.txt 2>err.txt; code=$?
set -e
test $code = 1
grep -q '^trtxt: error 111: ' err.txt
test ! -e nosuch.
set +e
"$bin/tlcmp" faulty.cmd >out.txt 2>err.txt; code=$?
set -e
test $code = 1
grep -q 'nejednoznačné navéští' out.txt
printf 'faulty.cmd:3: Na řádku 3 je nejednoznačné navéští: .a:\nfaulty.cmd:4: Chyba 1 na 4. řádku: nothere.inc\n' | diff - err.txt
