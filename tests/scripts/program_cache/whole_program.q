// A program taken from the program cache runs as its source does: classes,
// included files, INCLUDE_ONCE (also from an evaluation), evaluations that
// use the program's names, and a fault at run time with its line.
INCLUDE "shapes.inc"
INCLUDE_ONCE "once.inc"
INCLUDE_ONCE "once.inc"
DEFINE object Counter
PROPERTY INT count = 0
METHOD bump(INT by) RETURNS INT
.count += by
RETURN .count
END
END
INSTANCE Square sq
END
sq.side = 5
INSTANCE Counter c
END
PRINTLN "area ", sq.area(), ", include read ", shapesRead, ", once read ", onceReads
PRINTLN "bumped ", c.bump(3), " ", c.bump(4)
PRINTLN "from the once file ", fromOnce(1)
eval("INCLUDE_ONCE \"once.inc\"\nPRINTLN \"an evaluation's INCLUDE_ONCE of a read file reads nothing: \", onceReads")
eval("PRINTLN \"an evaluation calls the program: \", c.bump(10), \" \", sq.area()")
eval("INSTANCE Square sq2\nEND\nsq2.side = 7\nPRINTLN \"an evaluation makes an object: \", sq2.area()")
INT cells[2]
INT at = 4
cells[at] = 1
PRINTLN "after the fault ", cells[0]
PRINTLN "exe named: ", length(program.exe) > 0
