// Evaluations see the program's globals and each other's; a syntax error in one is logged and the program goes on.
INT x = 5
eval("PRINTLN \"from eval \", x")
eval("INT y = x * 2")
eval("PRINTLN y")
eval("PRINTLN (")
PRINTLN "after"
