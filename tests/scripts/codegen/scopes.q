// Names: a local shadows a program global, a program global shadows a
// built-in global, any symbol shadows a macro; functions see the program's
// globals but not the locals of the function around them.
#DEFINE depth 1
PRINTLN "macro: ", depth
INT depth = 2
PRINTLN "global over macro: ", depth
METHOD localOver() RETURNS INT
INT depth = 3
RETURN depth
END
PRINTLN "local over global: ", localOver(), " ", depth
INT pi = 3
PRINTLN "program global over built-in: ", pi
INT twice = 1
INT twice = 2
PRINTLN "the later of two: ", twice
METHOD blocks() RETURNS STRING
INT v = 1
STRING seen = ""
IF 1
INT v = 2
seen += "if " + v
LOOP v < 3
INT v = 10
seen += ", loop " + v
EXITLOOP
END
seen += ", if again " + v
END
RETURN seen + ", method " + v
END
PRINTLN "blocks: ", blocks()
METHOD param(INT depth) RETURNS INT
RETURN depth
END
PRINTLN "parameter: ", param(9), " ", depth
INT g = 100
METHOD outer() RETURNS INT
INT secret = 7
METHOD inner() RETURNS INT
RETURN g + 1
END
METHOD peeks() RETURNS INT
RETURN secret
END
DEFINE object Inside
PROPERTY INT seen = secret
PROPERTY INT global = g
END
INSTANCE Inside i1
END
PRINTLN "class body: ", i1.seen, " ", i1.global
RETURN inner() + secret + peeks()
END
PRINTLN "nested methods: ", outer()
DEFINE object Holder
INT ctorLocal = 5
METHOD peek() RETURNS INT
RETURN ctorLocal
END
END
INSTANCE Holder h
END
PRINTLN "method in a class body: ", h.peek()
// Locals stay per call after a class is defined inside a method.
METHOD depthOf(INT n) RETURNS INT
INT mine = n
DEFINE object Nested
PROPERTY INT w = 5
END
INT after = n * 10
IF n > 0
depthOf(n - 1)
END
PRINTLN "call ", n, ": ", mine, " ", after
RETURN mine
END
depthOf(2)
