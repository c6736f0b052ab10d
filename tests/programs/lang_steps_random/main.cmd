.; The random programs are made and compared by check.sh.
