// Code compiled in tiers prints what it prints compiled once: every
// function recompiled at its first call here, never recompiled in
// tiers_cheap and without tiers in tiers_off (both run this script). The
// long loops are still running when their optimised version arrives.
DEFINE object Counter
PROPERTY INT64 total = 0
PROPERTY STRING name = "counter"
METHOD add(INT64 v) RETURNS INT64
.total = (.total + v) % 1000003
RETURN .total
END
END

METHOD fib(INT n) RETURNS INT
IF n < 2
RETURN n
END IF
RETURN fib(n - 1) + fib(n - 2)
END

// A nest called once: it moves over at the outer loop's head.
METHOD nest(INT n, INT64 seed) RETURNS INT64
INT64 acc = seed
INT i = 0
LOOP i < n
INT j = 0
LOOP j < 400
acc += (i * j + seed) % 13 - (j % 3)
j += 1
END LOOP
acc = acc % 1000000007
i += 1
END LOOP
RETURN acc
END

// Leaves its loop early with a value made before it.
METHOD firstAbove(INT64 limit, INT64 step) RETURNS INT64
INT64 start = step * 3
INT64 v = start
LOOP v < 100000000
IF v > limit
RETURN v - start
END IF
v += step
END LOOP
RETURN -1
END

REAL64 xs[64]
METHOD waves(INT n) RETURNS REAL64
REAL64 sum = 0.0
INT i = 0
LOOP i < n
xs[i % 64] = xs[i % 64] * 0.5 + sqrt(i * 1.0)
sum += xs[i % 64]
i += 1
END LOOP
RETURN floor(sum)
END

METHOD words(INT n) RETURNS STRING
STRING out = ""
INT i = 0
LOOP i < n
IF i % 250 == 0
out = out + upper("w" + i) + ";"
END IF
i += 1
END LOOP
RETURN out
END

METHOD keys(INT n) RETURNS INT64
INT64 m[]
INT i = 0
LOOP i < n
m["k" + (i % 97)] = i
i += 1
END LOOP
RETURN m["k5"] + length(m)
END

INSTANCE Counter c
END
INT64 counted = 0
INT k = 0
LOOP k < 200000
counted = c.add(k * 7)
k += 1
END LOOP
PRINTLN "counter ", counted
PRINTLN "fib ", fib(27)
PRINTLN "nest ", nest(20000, 5)
PRINTLN "nest again ", nest(300, 9)
PRINTLN "first above ", firstAbove(90000000, 7)
PRINTLN "waves ", waves(3000000)
PRINTLN "words ", words(2000)
PRINTLN "keys ", keys(300000)
// Top-level nest: entered once, it moves over too.
INT64 acc = 0
INT i = 0
LOOP i < 3000
INT j = 0
LOOP j < 1000
acc += (i * j) % 7 + (i + j) % 3
j += 1
END LOOP
i += 1
END LOOP
PRINTLN "top level ", acc
