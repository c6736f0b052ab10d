# The same program with plain letters in place of the signs gives the same lines.
sed -e 's/≤/L/g; s/≥/G/g; s/≠/N/g; s/•/B/g; s/−/M/g; s/⌾/O/g' "$(dirname "$0")/main.cmd" > plain.cmd
mv out.txt signs.txt
"$WINTELUN" --headless --drive "C=$PWD" plain </dev/null
cmp signs.txt out.txt
