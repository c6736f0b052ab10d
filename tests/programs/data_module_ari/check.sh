#!/bin/bash
# The failed blocks left the table byte for byte as the good one wrote it.
set -e
cmp zbozi.rda pred.rda
grep -q "Pozor! polozka v RDF neexistuje! barva" .screen
"$WINTELUN" --table-info zbozi.rda > /dev/null
