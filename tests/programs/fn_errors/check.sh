# Standard error names the file the program was read from (main.cmd or main.cmp), at both
# precisions.
sed 's/^main\.cmp:/main.cmd:/' .stderr | diff -u "$(dirname "$0")/stderr.source" -
"$(dirname "$0")/../at_precision8.sh" "$0"
sed 's/^main\.cmp:/main.cmd:/' .stderr8 | diff -u "$(dirname "$0")/stderr.source" -
