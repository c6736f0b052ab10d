#!/bin/bash
# The failed sorts left the table byte for byte as the good one wrote it, with no temporary
# files beside it; the sorted tables' checksums hold.
set -e
cmp zbozi.rda pred.rda
"$WINTELUN" --table-info zbozi.rda | grep -q "records: 8"
"$WINTELUN" --table-info podle.rda > /dev/null
! ls | grep -q -e '^~'
"$WINTELUN" --table-info zbozi.rda | grep -q "sorted prefix: 8"
grep -q "Pozor! polozka v RDF neexistuje! barva" .screen
