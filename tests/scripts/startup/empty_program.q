// A program with nothing to run logs only the version line.
