// Conversions: constants folded while compiling, values converted at run
// time, and the conversions that have no rule.
// Constants into integer widths.
UINT8 c1 = 300
INT8 c2 = 200
INT16 c3 = 70000
UINT16 c4 = -1
INT64 c5 = 18446744073709551615
UINT64 c6 = -1
BOOL c7 = 256
PRINTLN "integer constants: ", c1, " ", c2, " ", c3, " ", c4, " ", c5, " ", c6, " ", c7
// Real constants into integers: toward zero; unsigned through the signed conversion.
UINT32 r1 = -1.0
INT32 r2 = 2.7
INT32 r3 = -2.7
UINT8 r4 = 257.9
BOOL r5 = 0.5
BOOL r6 = 0.0
PRINTLN "real constants: ", r1, " ", r2, " ", r3, " ", r4, " ", r5, " ", r6
// Text literals read as numbers.
INT32 t1 = "12"
INT32 t2 = "-12.9"
INT32 t3 = "1.5e1"
INT32 t4 = "12abc"
INT32 t5 = " -3"
INT32 t6 = "+5"
BOOL t7 = "0"
BOOL t8 = "7"
BOOL t9 = " -3"
REAL32 t10 = "2.5"
REAL64 t11 = "1e3"
UINT8 t12 = "300"
PRINTLN "text constants: ", t1, " ", t2, " ", t3, " ", t4, " ", t5, " ", t6, " ", t7, " ", t8, " ", t9, " ", t10, " ", t11, " ", t12
// Real32 and real64 constants.
REAL32 f1 = 16777217
REAL32 f2 = 0.1
REAL32 f3 = 1.0 / 3
REAL64 f4 = 1.0 / 3
REAL32 f5 = 0.1 + 0.2
REAL64 f6 = f2
PRINTLN "real constants: ", f1, " ", f2, " ", f3, " ", f4, " ", f5, " ", f6
// Numbers made texts at compile time.
PRINTLN "as text: ", "" + 0.1, " ", "" + 1e20, " ", "" + -5, " ", "" + 1.0, " ", "" + 18446744073709551615, " ", "" + (1 < 2)
// Values known only at run time.
REAL64 minusOne = -1.0
REAL64 big = 3000000000.0
REAL64 half = 2.5
INT8 small = -1
UINT8 byte = 255
INT64 huge = 4294967297
UINT32 v1 = big
INT32 v2 = minusOne
INT32 v3 = -half
UINT32 v4 = small
INT64 v5 = small
UINT64 v6 = byte
REAL32 v7 = big
BOOL v8 = minusOne
BOOL v9 = big - big
INT32 v10 = huge
REAL64 v11 = byte
INT16 v12 = huge
PRINTLN "run time: ", v1, " ", v2, " ", v3, " ", v4, " ", v5, " ", v6, " ", v7, " ", v8, " ", v9, " ", v10, " ", v11, " ", v12
// Texts and vars at run time go through the conversion natives.
STRING digits = "42"
INT32 n1 = digits
REAL64 n2 = digits
VAR boxed = 7
INT32 n3 = boxed
STRING n4 = boxed
STRING n5 = 2.5
PRINTLN "natives: ", n1 + 1, " ", n2 / 4, " ", n3 * 2, " ", n4, " ", n5
// Narrow variables wrap when they are stored to.
INT8 w1 = 127
w1 += 1
UINT8 w2 = 0
w2 -= 1
UINT16 w3 = 65535
w3 *= 2
PRINTLN "wrapping: ", w1, " ", w2, " ", w3
// A map, a fixed array or a text of the wrong kind has no rule: "needs cast."
INT m[]
m[1] = 2
INT arr[3]
STRING names[]
PRINTLN "map ", m
PRINTLN "array ", arr
VAR fromMap = m
STRING fromArray = arr
STRING fromNames = names
PRINTLN "no value came across: ", typeof(fromMap), " ", length(fromArray), " ", length(fromNames), " ", length(m)
