// Evaluations that define functions and classes, and later evaluations
// and the program that call them.
INT base = 5
METHOD fromProgram() RETURNS INT
RETURN 1
END
eval("METHOD twice(INT v) RETURNS INT\nRETURN v * 2\nEND")
eval("PRINTLN \"defined earlier: \", twice(base)")
eval("PRINTLN \"nested calls: \", twice(twice(1))")
eval("base = twice(base)")
PRINTLN "changed a program global: ", base
eval("METHOD shout(STRING s) RETURNS STRING\nRETURN upper(s) + \"!\"\nEND\nPRINTLN \"defined and called in one: \", shout(\"hi\")")
eval("PRINTLN \"again: \", shout(\"ho\")")
eval("PRINTLN \"a program function: \", fromProgram() + 1")
eval("DEFINE object Tile\nPROPERTY INT size = 3\nMETHOD area() RETURNS INT\nRETURN .size * .size\nEND\nEND\nINSTANCE Tile b1\nEND")
eval("PRINTLN \"a class: \", b1.area(), \" \", b1.size")
eval("INSTANCE Tile b2\nEND\nb2.size = 4\nPRINTLN \"a second object: \", b2.area()")
eval("PRINTLN nosuchfn(1)")
eval("METHOD twice(REAL64 v) RETURNS REAL64\nRETURN v * 2\nEND\nPRINTLN \"an overload: \", twice(1.25), \" \", twice(3)")
PRINTLN "end"
