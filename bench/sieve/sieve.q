// Sieve of Eratosthenes over an array of flags, repeated. Argument: passes.
CONST INT limit = 1000000
// Multiples of primes above the root are already marked.
CONST INT root = 1000
UINT8 composite[1000001]

METHOD sieve() RETURNS INT
INT i = 0
LOOP i <= limit
composite[i] = 0
i += 1
END LOOP
INT count = 0
i = 2
LOOP i <= limit
IF composite[i] == 0
count += 1
IF i <= root
INT j = i * i
LOOP j <= limit
composite[j] = 1
j += i
END LOOP
END IF
END IF
i += 1
END LOOP
RETURN count
END

METHOD run(INT passes) RETURNS INT64
INT64 total = 0
INT p = 0
LOOP p < passes
total += sieve()
p += 1
END LOOP
RETURN total
END
INT passes = program.args[length(program.args) - 1]
PRINTLN "sieve ", run(passes)
