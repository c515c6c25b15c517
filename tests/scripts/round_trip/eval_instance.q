// An evaluation that makes an object of the program's class, after the
// program was loaded from its compiled form as well as from source.
DEFINE object Square
PROPERTY INT side = 2
METHOD area() RETURNS INT
RETURN .side * .side
END
END
eval("INSTANCE Square made\nEND\nmade.side = 6\nPRINTLN \"made in an evaluation: \", made.area()")
eval("PRINTLN \"seen by a later one: \", made.side")
