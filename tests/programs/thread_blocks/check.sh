# The collection file of the last block holds its one call.
grep -q '^pip g.txt=a.txt|h.txt=a.txt|i.txt=a.txt' thread01.bak
# No block failed, so no history of a dispatched part.
[ ! -e thread01.his ]
grep -q "the block's own line" .screen
