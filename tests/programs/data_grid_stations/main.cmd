.; Creates the shared table; check.sh runs the two stations on it.
_openw k, "kli.rda"
.sets k.jmeno = "Novak"
.setn k.castka = 10
_write k, 0
.sets k.jmeno = "Svoboda"
.setn k.castka = 20
_write k, 0
_close k
