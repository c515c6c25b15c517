// The BOOL sieve of flags/, its statements inside a METHOD (the array is
// still the script's). One pass; the argument is not used.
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

PRINTLN "flags " + sieve()
