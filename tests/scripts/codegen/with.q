// WITH binds names to values for its block; the values live until the
// block ends, whatever its statements make and release.
METHOD word(INT i) RETURNS STRING
RETURN "w" + i
END
WITH a, b = word(1) + "x"
PRINTLN "first: ", a
PRINTLN "second: ", b, " ", length(a)
STRING other = word(2) + word(3)
PRINTLN "after other temporaries: ", a, " ", other
END
WITH p, q = 1, 2, 3
PRINTLN "discarded third: ", p, " ", q
END
WITH n = 6 * 7
PRINTLN "a number: ", n, " ", typeof(n)
END
INT outer = 1
WITH outer = 2
PRINTLN "shadows: ", outer
END
PRINTLN "restored: ", outer
// Leaving the block early: EXITLOOP and RETURN.
METHOD pick(INT n) RETURNS STRING
INT i = 0
LOOP i < 10
WITH w = word(i) + "!"
IF i == n
RETURN w + "?"
END
IF i == 4
EXITLOOP
END
END
i += 1
END
RETURN "left at " + i
END
PRINTLN "returned from inside: ", pick(2), " ", pick(7)
INT total = 0
INT j = 0
LOOP j < 1000
WITH x, y = word(j) + word(j + 1)
total += length(x) + length(y)
END
j += 1
END
PRINTLN "many passes: ", total
