// eval calling itself, level after level, until the stack runs out.
STRING again = "eval(again)"
PRINTLN "before"
eval(again)
