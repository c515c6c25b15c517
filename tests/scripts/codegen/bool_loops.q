// BOOL elements, variables and properties written and read in loops: a
// sieve whose flags are cleared and set again on each pass, and flags
// flipped turn by turn.
BOOL composite[101]
INT pass = 0
LOOP pass < 3
INT i = 0
LOOP i <= 100
composite[i] = pass == 1
i += 1
END LOOP
INT primes = 0
i = 2
LOOP i <= 100
IF !composite[i]
primes += 1
INT j = i * i
LOOP j <= 100
composite[j] = bool.true
j += i
END LOOP
END IF
i += 1
END LOOP
PRINTLN "pass ", pass, ": ", primes, " primes, ", composite[97], " ", composite[99], " ", composite[100]
pass += 1
END LOOP
DEFINE object Lamp
PROPERTY BOOL on = bool.false
END
INSTANCE Lamp lamp
END
BOOL odd = bool.false
INT both = 0
INT k = 0
LOOP k < 7
odd = !odd
lamp.on = !lamp.on
IF odd && lamp.on
both += 1
END IF
k += 1
END LOOP
PRINTLN "flipped: ", both, " ", odd, " ", lamp.on
