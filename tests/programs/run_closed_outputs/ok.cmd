.; Nothing to do.
