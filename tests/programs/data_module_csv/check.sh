#!/bin/bash
# The failed imports left the table byte for byte as it was; the unknown column was named.
set -e
cmp nove.rda pred.rda
grep -q "Pozor! polozka v RDF neexistuje! barva" .screen
grep -q "Prázdná relace" .screen
"$WINTELUN" --table-info nove.rda | grep -q "records: 2"
