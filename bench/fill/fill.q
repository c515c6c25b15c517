// An integer array filled by index at the top level, then summed.
// Argument: elements.
INT n = program.args[length(program.args) - 1]
INT m[]
INT i = 0
LOOP i < n
m[i] = i * 2
i += 1
END LOOP
INT64 sum = 0
i = 0
LOOP i < n
sum += m[i]
i += 1
END LOOP
PRINTLN "fill " + sum + " " + length(m)
