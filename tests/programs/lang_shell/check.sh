# dir listed what the copies and the rename left, with their sizes.
grep -Eq '^one\.txt +5$' .screen
grep -Eq '^two\.txt +5$' .screen
cmp -s a/b/one.txt data.txt
