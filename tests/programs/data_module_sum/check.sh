#!/bin/bash
# The counts went into the counter field; nothing selected and the unknown field were shown.
set -e
"$WINTELUN" --table-info mesice.rda | grep -q "records: 4"
grep -q "Prázdná relace" .screen
grep -q "Pozor! polozka v RDF neexistuje! cena" .screen
