.; Creates the shared table; check.sh runs the stations on it.
_openw s, "stanice.rda"
_close s
