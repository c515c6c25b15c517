// SWITCH on integers, reals and texts: the first CASE naming a value wins,
// ELSE catches the rest, no ELSE falls through to the end.
METHOD name(INT v) RETURNS STRING
SWITCH v
CASE 1
RETURN "one"
CASE 2, 3
RETURN "two or three"
CASE 3
RETURN "second three"
CASE -1
RETURN "minus one"
ELSE
RETURN "other"
END
RETURN "not reached"
END
PRINTLN "integers: ", name(1), ", ", name(2), ", ", name(3), ", ", name(-1), ", ", name(9)
SWITCH 9
CASE 1
PRINTLN "wrong"
END
PRINTLN "no ELSE: falls through"
UINT8 byte = 200
SWITCH byte
CASE 200
PRINTLN "uint8 200"
ELSE
PRINTLN "wrong"
END
INT64 wide = 4294967296
SWITCH wide
CASE 0
PRINTLN "wrong: truncated"
CASE 4294967296
PRINTLN "int64 2^32"
END
// A real value is compared as a real, not cut to an integer.
REAL64 r = 2.5
SWITCH r
CASE 2
PRINTLN "wrong: 2"
CASE 3
PRINTLN "wrong: 3"
ELSE
PRINTLN "2.5 is neither 2 nor 3"
END
SWITCH 2.0
CASE 2
PRINTLN "2.0 is 2"
END
SWITCH 3
CASE 1.5, 3.0
PRINTLN "3 is 3.0"
END
// Texts: a literal, a string variable, a string made at run time.
METHOD kind(STRING s) RETURNS STRING
SWITCH s
CASE "a", "b"
RETURN "a or b"
CASE "c"
RETURN "c"
ELSE
RETURN "other"
END
RETURN "not reached"
END
PRINTLN "texts: ", kind("a"), ", ", kind("b"), ", ", kind("c"), ", ", kind("A"), ", ", kind("")
METHOD word(INT i) RETURNS STRING
RETURN "w" + i
END
SWITCH word(2) + "y"
CASE "w1y"
PRINTLN "wrong"
CASE "w2y"
PRINTLN "made at run time: w2y"
END
SWITCH "lit"
CASE "lit"
PRINTLN "literal matches literal"
END
// The switch value stays alive through every case body.
STRING keep = "k"
SWITCH word(5) + keep
CASE "w5k"
STRING noise = word(6) + word(7)
PRINTLN "still ", word(5) + keep, " after ", noise
END
// ELSE parts: a later ELSE replaces an earlier one.
SWITCH 4
ELSE
PRINTLN "wrong: first ELSE"
CASE 1
PRINTLN "wrong"
ELSE
PRINTLN "second ELSE"
END
// Many values in a loop.
INT i = 0
STRING seen = ""
LOOP i < 6
SWITCH i % 3
CASE 0
seen += "z"
CASE 1
seen += "o"
ELSE
seen += "t"
END
i += 1
END
PRINTLN "in a loop: ", seen
