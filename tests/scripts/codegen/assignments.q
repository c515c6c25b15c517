// Assignments, LOCAL declarations, increments and the statements that the
// parser hoists out of ++ and -- inside expressions.
// Value lists: the last value repeats, extra values are discarded.
LOCAL INT a, b = 5
PRINTLN "repeated: ", a, " ", b
LOCAL INT c, d = 1, 2, 3
PRINTLN "discarded: ", c, " ", d
LOCAL INT e
PRINTLN "no value: ", e
LOCAL INT self_ref = self_ref + 1
PRINTLN "sees itself: ", self_ref
INT x = 1
INT y = 2
x, y = y, x
PRINTLN "swapped: ", x, " ", y
x, y = 7
PRINTLN "both 7: ", x, " ", y
// Compound operators on integers, unsigned and reals.
INT n = 10
n -= 1
n *= 3
n /= 2
n |= 64
n &= 127
n += -7
PRINTLN "compound: ", n
UINT32 u = 5
u -= 7
PRINTLN "unsigned -=: ", u
UINT32 q = 7
q /= 2
REAL32 r = 7
r /= 2
PRINTLN "division: ", q, " ", r
STRING s = "a"
s += "b"
s = s + "c"
PRINTLN "string: ", s
// ++ and --, on variables, members and parameters.
INT i = 0
++i
i++
--i
PRINTLN "increments: ", i
REAL64 half = 0.5
half++
PRINTLN "real: ", half
DEFINE object Holder
PROPERTY INT count = 1
END
INSTANCE Holder h
END
h.count++
++h.count
PRINTLN "member: ", h.count
METHOD bump(INT v) RETURNS INT
++v
v++
RETURN v
END
INT kept = 3
PRINTLN "parameter: ", bump(kept), " ", kept
CONST INT fixed = 3
++fixed
--bump
PRINTLN "constant unchanged: ", fixed
// Hoisting: prefix statements run before the value is read, postfix after.
INT p = 1
PRINTLN "postfix: ", p++ + 10, " ", p
PRINTLN "prefix: ", ++p + 10, " ", p
INT product = p-- * 2
PRINTLN "in a declaration: ", product, " ", p
INT slots[3]
INT at = 0
slots[at++] = 5
slots[at++] = 6
PRINTLN "in a target: ", slots[0], slots[1], slots[2], " ", at
PRINTLN "one list: ", at++, at++, at
IF at++ == 4
PRINTLN "in a condition: ", at
END
INT w = 0
LOOP w++ < 3
END
PRINTLN "in a loop condition: ", w
