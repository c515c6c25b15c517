// The line hook: with #LINE_NUMBERS every statement compiled afterwards
// first logs its file and line, statement lists included.
INT a = 1
#LINE_NUMBERS
a = 2
IF a == 2
a = 3
END
#NO_LINE_NUMBERS
a = 4
METHOD f()
#LINE_NUMBERS
PRINTLN "in f"
#NO_LINE_NUMBERS
END
PRINTLN "before the call"
f()
f()
// A declaration's node is made by the parser and carries no line: the hook
// gets the line read before it; its hoisted increment gets its own.
#LINE_NUMBERS
INT b = a++
#NO_LINE_NUMBERS
PRINTLN "end ", a, " ", b
