.; Start-up only: the program does nothing.
