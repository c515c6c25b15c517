// Recursive Fibonacci: the cost of calls. Argument: n.
METHOD fib(INT n) RETURNS INT
IF n < 2
RETURN n
END IF
RETURN fib(n - 1) + fib(n - 2)
END
INT n = program.args[length(program.args) - 1]
PRINTLN "fib ", fib(n)
