# Standard error into a pipe that nobody reads: the report is lost, the file is not.
rm -f out.txt
"$WINTELUN" --headless --drive "C=$PWD" main </dev/null 2>&1 | true
grep -q '^written' out.txt
# An end-of-run output that cannot be written is named and ends the run with code 5.
code=0
"$WINTELUN" --headless --drive "C=$PWD" --screen-out /nonexistent/dir/screen.txt ok </dev/null 2>err.txt || code=$?
[ "$code" = 5 ]
grep -q 'cannot write /nonexistent/dir/screen.txt' err.txt
code=0
"$WINTELUN" --headless --drive "C=$PWD" --png-out /nonexistent/dir/screen.png ok </dev/null 2>err.txt || code=$?
[ "$code" = 5 ]
