// One string grown by `s = s + piece`, at the top level: a letter, or every
// tenth time the counter, appended; at 2,000 characters the text is
// searched and measured and starts again. Argument: appends.
INT n = program.args[length(program.args) - 1]
INT64 check = 0
INT pieces = 0
STRING s = ""
INT i = 0
LOOP i < n
IF i % 10 == 0
s = s + i
ELSE
s = s + chr(97 + i % 26)
END IF
IF length(s) >= 2000
check += length(s) + instr(s, "za", 0, bool.true) + ord(mid(s, pieces % 1000, 1))
pieces += 1
s = ""
END IF
i += 1
END LOOP
PRINTLN "append " + check + " " + pieces + " " + length(s)
