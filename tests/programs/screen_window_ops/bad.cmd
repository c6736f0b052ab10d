.; The main area cannot be moved.
.movwin 0,0,1
