// String handling as scripts do it, at the top level: a record formatted,
// split into fields, searched, sliced, upper-cased and edited, once per
// iteration; every string dies young. Argument: iterations.
INT n = program.args[length(program.args) - 1]
INT64 check = 0
STRING fields[]
INT i = 0
LOOP i < n
STRING record = "id=" + i + ";name=user" + (i % 977) + ";score=" + (i * 7 % 1000) + ";tag=abc"
fields = split(record, ";")
check += length(fields)
check += instr(record, "score", 0, bool.true)
check += length(mid(record, 3, 5))
check += ord(upper(mid(fields[1], 9, 1)))
check += length(replace(record, "abc", "xy", 0, bool.true))
i += 1
END LOOP
PRINTLN "text " + check
