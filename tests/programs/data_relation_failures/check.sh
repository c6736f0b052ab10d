#!/bin/bash
# Every table is byte for byte what it was before the refused module calls, and nothing was
# left half-made.
set -e
cmp objedn.rda objedn.ori
cmp zakazn.rda zakazn.ori
cmp '#$#000.rda' vyber.ori
for f in nova.rda ven.txt *.\$\$\$; do
  [ ! -e "$f" ] || { echo "left behind: $f" >&2; exit 1; }
done
