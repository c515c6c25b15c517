// Self-calling functions, which the JIT compiles with a level of their own
// body in place of their calls: the order of their effects, a counter of
// the calls made, repeated calls with the same arguments, real arguments,
// locals that each level keeps, and a method on an object.
INT calls = 0
METHOD hanoi(INT n, INT from, INT to, INT spare)
IF n == 0
RETURN
END IF
hanoi(n - 1, from, spare, to)
PRINTLN "move ", n, " from ", from, " to ", to
hanoi(n - 1, spare, to, from)
END
hanoi(3, 1, 3, 2)

METHOD counted(INT n) RETURNS INT
calls += 1
IF n < 2
RETURN n
END IF
RETURN counted(n - 1) + counted(n - 2)
END
PRINTLN "counted(15) ", counted(15), " after ", calls, " calls"

METHOD fib(INT n) RETURNS INT
IF n < 2
RETURN n
END IF
RETURN fib(n - 1) + fib(n - 2)
END
PRINTLN "fib(0) ", fib(0), " fib(1) ", fib(1), " fib(2) ", fib(2), " fib(25) ", fib(25)

METHOD halves(REAL64 x, INT depth) RETURNS REAL64
IF depth == 0
RETURN x
END IF
RETURN halves(x / 2.0, depth - 1) + 1.0
END
PRINTLN "halves ", halves(10.0, 4)

// Each level's local survives the levels below it.
METHOD digits(INT n) RETURNS STRING
INT last = n % 10
IF n < 10
RETURN "" + last
END IF
STRING rest = digits(n / 10)
RETURN rest + "," + last
END
PRINTLN "digits ", digits(90210)

DEFINE object Walker
PROPERTY INT visited = 0
METHOD walk(INT n)
.visited += 1
IF n > 0
.walk(n - 1)
.walk(n - 1)
END IF
END
END
INSTANCE Walker walker
END
walker.walk(4)
PRINTLN "walker visited ", walker.visited
