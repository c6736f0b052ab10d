# Both tables are whole and sorted; the failed sort was a thread's error.
"$WINTELUN" --table-info a.rda | grep -q "records: 300"
"$WINTELUN" --table-info a.rda | grep -q "sorted prefix: 300"
"$WINTELUN" --table-info b.rda | grep -q "sorted prefix: 300"
grep -q '^\[Chyba thread\] atri:' .stderr
grep -q "Pozor! polozka v RDF neexistuje! barva" .screen
