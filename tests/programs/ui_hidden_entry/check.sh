# Lines typed while the mask is set are not in the input history; the others are.
his=$(ls atp*.his)
grep -q 'password "\*"' "$his" || { echo "visible line missing from $his" >&2; exit 1; }
if grep -q 'open 1 out.txt' "$his"; then echo "hidden line kept in $his" >&2; exit 1; fi
