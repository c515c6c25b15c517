// Integer-keyed maps filled and read in loops: the dense part (keys from 0)
// beside holes, negative keys, keys far past it, clearing, growth across
// many chunks, reads past the end and a map shared by two variables.
INT n = 100000
INT m[]
INT i = 0
LOOP i < n
m[i] = i * 3
i += 1
END LOOP
INT64 sum = 0
i = 0
LOOP i < n + 50
sum += m[i]
i += 1
END LOOP
PRINTLN "filled: ", sum, " ", length(m), " ", m[0], " ", m[15], " ", m[16], " ", m[65535], " ", m[99999]
PRINTLN "past the end: ", m[n], " ", m[n + 1000000], " ", length(m)
// Holes stay absent: reads give zero and never list them.
INT h[]
i = 0
LOOP i < 40
IF i % 3 != 0
h[i] = i
END IF
i += 1
END LOOP
PRINTLN "holes: ", length(h), " ", h[3], " ", h[4], " ", h[39], " ", join(keys(h), ",")
// Negative keys and a far key around a dense run, in key order.
INT k[]
k[-7] = 1
i = 0
LOOP i < 20
k[i] += i
i += 1
END LOOP
k[-1] = 2
k[1000000] = 3
k[20] = 4
PRINTLN "negative and far: ", length(k), " ", k[-7], " ", k[-1], " ", k[19], " ", k[20], " ", k[1000000], " ", k[-2]
PRINTLN join(keys(k), ",")
// Clearing drops the dense part; filling again starts from nothing.
clear(m)
PRINTLN "cleared: ", length(m), " ", m[0], " ", m[50]
i = 0
LOOP i < 40
m[i] = 1000 + i
i += 1
END LOOP
PRINTLN "refilled: ", length(m), " ", m[0], " ", m[39], " ", m[40], " ", m[99999]
// Two variables on one map: appends through one show through the other.
INT shared[]
shared[0] = 5
INT other[]
other = shared
i = 1
LOOP i < 5000
other[i] = shared[i - 1] + 1
i += 1
END LOOP
PRINTLN "shared: ", length(shared), " ", shared[4999], " ", other[4999], " ", shared[2500]
// Read-modify-write on present and new keys, in a method's own map.
METHOD counts(INT size) RETURNS STRING
INT c[]
INT j = 0
LOOP j < size * 4
c[j % size] += 1
j += 1
END LOOP
c[size + 3] += 9
RETURN length(c) + " " + c[0] + " " + c[size - 1] + " " + c[size] + " " + c[size + 3]
END
PRINTLN "counted: ", counts(3000)
// Cells of every width: small integers keep their sign, reals and strings
// their values, nested maps their own keys.
INT8 small[]
REAL64 reals[]
STRING words[]
BOOL flags[]
INT nested[][]
i = 0
LOOP i < 300
small[i] = -i
reals[i] = i / 4.0
words[i] = "w" + i
flags[i] = i % 2 == 1
nested[i][i] = i + 1
i += 1
END LOOP
PRINTLN "widths: ", small[100], " ", small[299], " ", reals[10], " ", words[17], " ", words[299], " ", flags[3], " ", flags[4], " ", nested[7][7], " ", nested[7][8], " ", length(nested[7])
words[17] += "!"
PRINTLN "appended text: ", words[17], " ", length(words)
