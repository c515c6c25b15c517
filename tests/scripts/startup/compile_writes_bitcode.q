// compiled, not run
