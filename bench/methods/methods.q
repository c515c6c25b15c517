// Method calls on an object in a loop: a call for a value, then one that
// updates a member. Argument: iterations.
DEFINE object Counter
PROPERTY INT64 total = 0
PROPERTY INT step = 3
METHOD scaled(INT x) RETURNS INT
RETURN x * .step + 1
END
METHOD add(INT x)
.total += x
END
END

METHOD run(Counter c, INT n) RETURNS INT64
INT i = 0
LOOP i < n
c.add(c.scaled(i % 100))
i += 1
END LOOP
RETURN c.total
END
INSTANCE Counter counter
END
INT n = program.args[length(program.args) - 1]
PRINTLN "methods ", run(counter, n)
