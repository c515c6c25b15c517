// Sieve of Eratosthenes over 2,000,001 BOOL flags at the top level, as a
// short script writes it: every index is checked against the array's size.
// One pass; the argument is not used.
BOOL composite[2000001]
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
PRINTLN "flags " + count
