# Both forms name the work folder; a word that is no drive is an error.
grep -qx "C: = $PWD/" .screen
[ "$(grep -c "= $PWD/" .screen)" = 2 ]
grep -q "bad drive: error 103" .screen
