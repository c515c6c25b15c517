// Functions and class bodies: calls before the definition, the constructor
// as the function being compiled, definitions nested in methods.
PRINTLN "called before its definition: ", later(4)
METHOD later(INT v) RETURNS INT
RETURN v * 3
END
METHOD recursive(INT n) RETURNS INT
IF n <= 1
RETURN 1
END
RETURN n * recursive(n - 1)
END
PRINTLN "recursion: ", recursive(10)
METHOD mutual(INT n) RETURNS STRING
IF n == 0
RETURN "done"
END
RETURN other(n - 1)
END
METHOD other(INT n) RETURNS STRING
RETURN mutual(n)
END
PRINTLN "mutual calls: ", mutual(5)
METHOD unused(INT a, INT b) RETURNS INT
RETURN a
END
PRINTLN "an unused parameter: ", unused(1, 2)
METHOD empty() RETURNS INT
END
PRINTLN "an empty body returns zero: ", empty()
// RETURN in a class body leaves the constructor.
DEFINE object Early
PROPERTY INT v = 1
IF .v == 1
PRINTLN "constructor returns early"
RETURN
END
PRINTLN "wrong: after RETURN"
END
INSTANCE Early e1
END
PRINTLN "e1.v ", e1.v
DEFINE object Valued
RETURN 5
END
INSTANCE Valued v1
END
// A class defined inside a method leaves the method's variables local.
METHOD depth(INT n) RETURNS INT
INT mine = n
DEFINE object Inner
PROPERTY INT w = 5
END
INT after = n * 10
IF n > 0
depth(n - 1)
END
PRINTLN "depth ", n, ": ", mine, " ", after
RETURN mine
END
depth(2)
// A base's constructor runs first, then the type is set, then the body.
DEFINE object Base
PRINTLN "base body, type ", .typeof()
END
DEFINE Base Derived
PRINTLN "derived body, type ", .typeof()
END
INSTANCE Derived d1
PRINTLN "instance body, name ", .nameof()
END
// An INSTANCE of a class that does not exist makes nothing.
INSTANCE Missing m1
PRINTLN "wrong: inside a missing class"
END
PRINTLN "after the missing class"
