// `s = s + e` appends to s itself; every other holder of the text keeps its
// own value, and e may read or change s.
STRING g = "g"
METHOD grow() RETURNS STRING
g = g + "!"
RETURN "f"
END
METHOD replaceG() RETURNS STRING
g = "new"
RETURN "r"
END
METHOD clearG() RETURNS STRING
g = ""
RETURN "c"
END
METHOD takeAndClear(STRING p) RETURNS STRING
g = ""
RETURN p + "<"
END
METHOD appendToParameter(STRING p) RETURNS STRING
p = p + "-local"
RETURN p
END
METHOD appendLocal(INT n) RETURNS STRING
STRING t = ""
INT i = 0
LOOP i < n
t = t + chr(97 + i % 26)
i += 1
END LOOP
RETURN t
END
// The right side names the target.
STRING s = "ab"
s = s + s
s = s + s
PRINTLN "doubled: ", s
s = s + mid(s, 1, 2) + s
PRINTLN "chain: ", s
// The right side changes the target before the append.
g = "x"
g = g + grow()
PRINTLN "grown inside: ", g
g = "x"
g = g + replaceG()
PRINTLN "replaced inside: ", g
g = "x"
g = g + clearG()
PRINTLN "cleared inside: ", g
g = "x"
g = g + takeAndClear(g)
PRINTLN "passed and cleared: ", g
g = "x"
STRING other = g + replaceG()
PRINTLN "another target: ", other, " ", g
// Copies made before the append keep their text.
STRING a = "base"
STRING b = a
a = a + "+more"
PRINTLN "copy: ", b, " ", a
STRING m[]
m["k"] = "value"
STRING fromMap = m["k"]
fromMap = fromMap + "+1"
m["k"] = m["k"] + "+2"
PRINTLN "map: ", m["k"], " ", fromMap
STRING held = "arg"
PRINTLN "parameter: ", appendToParameter(held), " ", held
// Empty on either side, numbers converted as + converts them.
STRING e = ""
e = e + ""
PRINTLN "empty: [", e, "] ", length(e)
e = e + 12 + "|"
e = e + 2.5
PRINTLN "numbers: ", e
// A member of an object.
DEFINE object Note
PROPERTY STRING text = "n"
METHOD add(STRING more)
.text = .text + more
END
END
INSTANCE Note n1
END
STRING before = n1.text
n1.add("1")
n1.text = n1.text + "2"
n1.text = n1.text + n1.text
PRINTLN "member: ", n1.text, " ", before
// Many appends: the length and the text at both ends are exact.
STRING long = appendLocal(100000)
PRINTLN "local: ", length(long), " ", mid(long, 0, 3), " ", mid(long, 99997, 3)
STRING top = ""
INT i = 0
LOOP i < 100000
top = top + i % 10
i += 1
END LOOP
PRINTLN "global: ", length(top), " ", mid(top, 0, 12), " ", mid(top, 99990, 10), " ", instr(top, "90", 0, bool.true)
STRING viaPlus = ""
i = 0
LOOP i < 100000
viaPlus += chr(65 + i % 26)
i += 1
END LOOP
PRINTLN "+=: ", length(viaPlus), " ", mid(viaPlus, 99998, 2), " ", viaPlus == upper(long)
