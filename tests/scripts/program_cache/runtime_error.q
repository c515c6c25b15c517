// Faults found at run time are logged with their line, in a method, in a
// class's method and at the top level alike.
METHOD pick(INT values[3], INT at) RETURNS INT
RETURN values[at]
END
DEFINE object Shelf
PROPERTY INT count = 0
METHOD share(INT parts) RETURNS INT
RETURN .count / parts
END
END
INSTANCE Shelf shelf
END
shelf.count = 12
INT three[3]
three[1] = 4
PRINTLN "inside ", pick(three, 1)
PRINTLN "outside ", pick(three, 9)
PRINTLN "shared ", shelf.share(4), " ", shelf.share(0)
INT zero = 0
PRINTLN "divided ", 7 / zero
PRINTLN "end"
