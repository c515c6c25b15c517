// String building by concatenation, with search, replace, slices and case.
// Argument: characters appended.
METHOD strings(INT n) RETURNS STRING
INT64 check = 0
INT pieces = 0
STRING s = ""
INT i = 0
LOOP i < n
s = s + chr(97 + i % 26)
IF i % 7 == 0
s = s + i
END IF
IF length(s) >= 300
check += instr(s, "xyz", 0, bool.true) + instr(s, "q1", 0, bool.true)
check += length(replace(s, "abc", "--", 0, bool.true))
check += ord(upper(mid(s, 100, 20)))
pieces += 1
s = ""
END IF
i += 1
END LOOP
RETURN "strings " + check + " " + pieces + " " + length(s)
END
INT n = program.args[length(program.args) - 1]
PRINTLN strings(n)
