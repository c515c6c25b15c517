// Recursion without end runs out of stack: one fatal line and a failure
// status, never a silent crash.
METHOD deeper(INT n) RETURNS INT
IF n < 0
RETURN 0
END
RETURN deeper(n + 1) + n
END
PRINTLN "before"
PRINTLN deeper(0)
PRINTLN "never"
