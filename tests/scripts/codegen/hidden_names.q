// A variable named like a class hides the class: a constant of that class
// asked for through the variable is reported with the hidden name.
METHOD on_key_down(INT key, INT modifiers)
IF key == key.escape
PRINTLN "never: key.escape is no member of an int"
END IF
PRINTLN "handler: ", key
END
// Only a name the class knows gets the hint, and only the name right
// after the variable, here inside an index.
METHOD lookups(STRING key)
INT n = key.nosuch
INT codes[3]
codes[key.space] = 1
PRINTLN "lookups: ", n
END
// Where nothing hides the class, its constants resolve.
METHOD quits(INT code)
IF code == key.escape
PRINTLN "quits on ", code
END IF
END
on_key_down(27, 0)
lookups("a")
quits(27)
// An object named like the class: its own members still resolve.
INSTANCE image key
END
key.width = 7
PRINTLN "object member: ", key.width, " ", key.escape
