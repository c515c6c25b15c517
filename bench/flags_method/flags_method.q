// The BOOL sieve of flags/, its statements inside a METHOD (the array is
// still the script's). Argument: passes.
BOOL composite[2000001]

METHOD sieve() RETURNS INT
INT i = 0
LOOP i <= 2000000
composite[i] = bool.false
i += 1
END LOOP
INT count = 0
i = 2
LOOP i <= 2000000
IF !composite[i]
count += 1
IF i <= 1414
INT j = i * i
LOOP j <= 2000000
composite[j] = bool.true
j += i
END LOOP
END IF
END IF
i += 1
END LOOP
RETURN count
END

INT passes = program.args[length(program.args) - 1]
INT64 total = 0
INT p = 0
LOOP p < passes
total += sieve()
p += 1
END LOOP
PRINTLN "flags " + total
