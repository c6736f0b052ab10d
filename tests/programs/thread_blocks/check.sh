# The collection file of the third block holds its lines as the program wrote them.
grep -q '^\.testfile \*\.txt 0 0 1 0' third.txt
grep -q '^pip z\.txt=a\.txt' third.txt
# No block failed, so no history of a dispatched part.
[ ! -e thread01.his ]
# A `;` line of a block is shown on the screen.
grep -q "the block's own line" .screen
