// Faults found at run time are logged with their line, in a method and at
// the top level alike.
METHOD pick(INT values[3], INT at) RETURNS INT
RETURN values[at]
END
INT three[3]
three[1] = 4
PRINTLN "inside ", pick(three, 1)
PRINTLN "outside ", pick(three, 9)
INT zero = 0
PRINTLN "divided ", 7 / zero
PRINTLN "end"
