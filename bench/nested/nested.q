// The loop nest of toplevel/, the same statements inside a METHOD: what
// top-level code is measured against. Argument: outer iterations.
METHOD nest(INT n) RETURNS INT64
INT64 acc = 0
INT i = 0
LOOP i < n
INT j = 0
LOOP j < 3000
acc += (i * j) % 7 + (i + j) % 3
j += 1
END LOOP
i += 1
END LOOP
RETURN acc
END
INT n = program.args[length(program.args) - 1]
PRINTLN "nested " + nest(n)
