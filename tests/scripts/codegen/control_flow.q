// IF, LOOP, EXITLOOP and RETURN: branches, both loop tests, nested loops
// left by RETURN, code after a terminator, conditions without a value.
METHOD classify(INT v) RETURNS STRING
IF v < 0
RETURN "negative"
ELSEIF v == 0
RETURN "zero"
ELSE IF v < 10
RETURN "small"
ELSE
RETURN "large"
END
END
PRINTLN "if chain: ", classify(-3), " ", classify(0), " ", classify(4), " ", classify(40)
// A loop tests before each pass, or after it when the test follows END LOOP.
INT k = 0
LOOP k < 3
k += 1
END
PRINTLN "test before: ", k
LOOP k < 0
k = 100
END
PRINTLN "no pass: ", k
k = 0
LOOP
k += 1
END LOOP k >= 3
PRINTLN "test after: ", k
LOOP
k += 1
END LOOP 1
PRINTLN "at least once: ", k
// EXITLOOP leaves the innermost loop only.
INT total = 0
INT a = 0
LOOP a < 3
INT b = 0
LOOP
b += 1
IF b == 2
EXITLOOP
END
END
total += b
a += 1
END
PRINTLN "exitloop: ", total, " ", a
// RETURN from inside nested loops.
METHOD find(INT target) RETURNS STRING
INT i = 0
LOOP i < 4
INT j = 0
LOOP j < 4
IF i * j == target
RETURN "found " + i + "," + j
END
j += 1
END
i += 1
END
RETURN "none"
END
PRINTLN "nested loops: ", find(6), " ", find(5), " ", find(0)
METHOD firstPass() RETURNS INT
INT n = 0
LOOP
LOOP n < 10
n += 1
RETURN n * 7
END
END
END
PRINTLN "loops ending in RETURN: ", firstPass()
METHOD countTo(INT limit) RETURNS INT
INT n = 0
LOOP
n += 1
IF n == limit
RETURN n
END
END LOOP n > 100
RETURN -1
END
PRINTLN "return in a post-tested loop: ", countTo(5), " ", countTo(500)
// Locals of a loop body start at zero once per call, not once per pass.
METHOD accumulate() RETURNS INT
INT pass = 0
INT seen = 0
LOOP pass < 3
INT carried
INT reset = 1
carried += 10
reset += 1
seen = carried * 100 + reset
pass += 1
END
RETURN seen
END
PRINTLN "local in a loop: ", accumulate()
// A statement after a terminator is not compiled.
METHOD early() RETURNS INT
RETURN 1
PRINTLN "never printed"
END
PRINTLN "unreachable: ", early()
METHOD bothBranches(INT v) RETURNS INT
IF v
RETURN 1
ELSE
RETURN 2
END
END
PRINTLN "both branches return: ", bothBranches(0), " ", bothBranches(5)
// RETURN without a value, with a value in a method without a result, and a
// method whose end is reached.
METHOD noValue() RETURNS INT
RETURN
END
METHOD noResult()
RETURN 5
END
METHOD noReturn() RETURNS INT
END
METHOD twice() RETURNS INT
RETURN 1
RETURN 2
END
noResult()
PRINTLN "returns: ", noValue(), " ", noReturn(), " ", twice()
EXITLOOP
// A condition without a value is reported and counts as false.
INT x = 42
IF nosuch
PRINTLN "wrong: taken"
ELSE
PRINTLN "no value is false"
END
k = 0
LOOP nosuch2
k += 1
EXITLOOP
END
PRINTLN "loop without a value: ", k
k = 0
LOOP
k += 1
END LOOP nosuch3
PRINTLN "post-test without a value: ", k
// A stray END ends the program.
END
PRINTLN "never printed"
