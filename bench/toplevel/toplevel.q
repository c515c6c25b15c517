// One loop nest at the top level, as a short script writes it: outer
// iterations given, 3,000 inner ones each. Argument: outer iterations.
INT n = program.args[length(program.args) - 1]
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
PRINTLN "toplevel " + acc
