// Accesses outside what a program owns: an out-of-range element is not
// written and reads as zero, a member of a null object likewise; each is
// logged with its line. DELETE takes object references only.
INT a[3]
INT neighbour = 9
INT i = 3
a[i] = 5
a[-1] = 4
a[100000000] = 4
a[2] = 7
PRINTLN "neighbour kept: ", neighbour, ", reads: ", a[i], " ", a[-7], " ", a[2]
STRING names[2]
names[5] = "lost"
PRINTLN "string element: [", names[5], "] ", length(names)
INT grid[2][3]
grid[1][2] = 6
grid[2][0] = 1
grid[0][3] = 1
PRINTLN "nested: ", grid[1][2], " ", grid[2][1], " ", grid[0][0]
METHOD sum(INT32 values[3]) RETURNS INT
RETURN values[0] + values[3]
END
INT32 three[3]
three[0] = 10
PRINTLN "parameter: ", sum(three)
DEFINE object Thing
PROPERTY INT n = 1
PROPERTY STRING s = "x"
METHOD bump()
.n += 1
END
END
Thing never
never.n = 4
PRINTLN "never created: ", never.n, " [", never.s, "]"
never.bump()
INSTANCE Thing gone
END
gone.n = 2
PRINTLN "alive: ", gone.n
DELETE gone
gone.n = 3
PRINTLN "after DELETE: ", gone.n
INT number = 3
STRING text = "t"
DELETE number, text
PRINTLN "not objects: ", number, " ", text
// A global too large for the JIT's sections lives on the collected heap.
INT64 big[4000000]
big[3999999] = 7
PRINTLN "large global: ", big[3999999], " ", big[0], " ", length(big)
