#!/bin/bash
# Runs a case's start program once more at precision 8 (init file "init8" of the case) and
# compares its out.txt with expect8/out.txt, or with expect/out.txt when both precisions agree.
# Called from a case's check.sh in the work folder, with $WINTELUN and $MODE set.
set -eu
case_dir=$(dirname "$1")
start=main; [ "$MODE" = crt ] && start=main.crt
want="$case_dir/expect8/out.txt"; [ -f "$want" ] || want="$case_dir/expect/out.txt"
rm -f out.txt
code=0
"$WINTELUN" --headless --drive "C=$PWD" ${2:+--keys "$case_dir/$2"} "$start" '{1,init8}' 'C:\' \
  >.stdout8 2>.stderr8 </dev/null || code=$?
want_exit=0; [ -f "$case_dir/exit.expected" ] && want_exit=$(cat "$case_dir/exit.expected")
[ "$code" = "$want_exit" ] || { echo "precision 8: exit code $code, expected $want_exit" >&2; cat .stderr8 >&2; exit 1; }
diff -u "$want" out.txt >&2 || { echo "precision 8: out.txt differs" >&2; cat .stderr8 >&2; exit 1; }
if [ -f "$case_dir/stderr.expected" ]; then diff -u "$case_dir/stderr.expected" .stderr8 >&2; fi
