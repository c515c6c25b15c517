// Nested integer loops with arithmetic. Argument: n (n * n inner passes).
METHOD loops(INT n) RETURNS INT64
INT64 acc = 0
INT i = 0
LOOP i < n
INT j = 0
LOOP j < n
acc += (i * j) % 13 + i - 2 * j
j += 1
END LOOP
acc = acc % 1000000007
i += 1
END LOOP
RETURN acc
END
INT n = program.args[length(program.args) - 1]
PRINTLN "loops ", loops(n)
