// Loops over fixed arrays whose index leaves the array on some turns, at
// the top level and in a METHOD: each access out of range is logged with
// its line, a write there lands nowhere and a read gives zero, while the
// loop's variables and the array's neighbours keep their values.
BOOL flags[5]
INT after = 7
INT i = 0
LOOP i <= 5
flags[i] = bool.true
i += 1
END LOOP
INT set = 0
i = -1
LOOP i < 7
IF flags[i]
set += 1
END IF
i += 1
END LOOP
PRINTLN "top level: ", set, " set, i ", i, ", after ", after
// A write out of range, read back at once, reads zero.
INT32 values[3]
INT64 sum = 0
INT k = 0
LOOP k < 5
values[k] = k + 10
sum += values[k]
k += 1
END LOOP
PRINTLN "read back: ", sum, " ", values[0], " ", values[2]
// An index that wraps past the largest INT is out of range after it.
INT j = 0
INT marked = 0
k = 0
LOOP k < 4
flags[j] = bool.false
j += 1073741824
k += 1
END LOOP
k = 0
LOOP k < 5
IF !flags[k]
marked += 1
END IF
k += 1
END LOOP
PRINTLN "wrapped: ", marked, " cleared, j ", j

METHOD count(INT limit) RETURNS INT
BOOL seen[4]
INT n = 0
INT m = 0
LOOP m <= limit
seen[m] = bool.true
m += 1
END LOOP
m = 0
LOOP m <= limit
IF seen[m]
n += 1
END IF
m += 1
END LOOP
RETURN n * 100 + m
END
PRINTLN "method: ", count(3), " ", count(4)
