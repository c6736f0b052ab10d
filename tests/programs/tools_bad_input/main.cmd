.; nothing to run: the case checks the compile tools
