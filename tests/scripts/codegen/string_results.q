// String results of natives assigned to variables, members, map elements
// and parameters: each target ends up with its own text.
STRING a = upper("ab")
LOCAL STRING l = "l" + 1
PRINTLN "made: ", a, " ", l
// A repeated last value: both targets get the text, and stay apart.
STRING b
a, b = upper("x")
a = a + "1"
PRINTLN "repeated: ", a, " ", b
// The values are read before either target changes.
a, b = b + "", a + ""
PRINTLN "swapped: ", a, " ", b
// An empty result is stored as no string at all, as a copied one is.
STRING parts[]
parts = split(",z", ",")
STRING empty = "" + parts[0]
STRING copied = parts[0]
PRINTLN "empty: ", concat(empty), " ", concat(copied), " ", length(empty)
// A target that is read by its own value.
STRING s = "abcdef"
s = mid(s, 1, 3) + s
PRINTLN "self: ", s
// Building in a loop.
STRING built = ""
INT i = 0
LOOP i < 30
built = built + chr(97 + i % 26)
IF i % 10 == 0
built = built + i
END IF
i += 1
END LOOP
PRINTLN "built: ", built, " ", length(built)
// Members, map elements and parameters.
DEFINE object Holder
PROPERTY STRING name = "n"
END
INSTANCE Holder h
END
h.name = upper(h.name) + "2"
STRING m[]
m["k"] = "v" + 1
m["k"] = m["k"] + "w"
PRINTLN "member and element: ", h.name, " ", m["k"]
METHOD shout(STRING text) RETURNS STRING
text = upper(text) + "!"
RETURN text
END
STRING quiet = "hey"
PRINTLN "parameter: ", shout(quiet), " ", quiet
