.sets t = pa("x", 32767) + "y"
