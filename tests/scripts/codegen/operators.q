// Operators: the common type of each operand pair and the instruction it
// selects, one row per case as "case: value type".
INT8 i8 = -5
UINT8 u8 = 250
UINT8 u8b = 251
INT16 i16 = -300
UINT16 u16 = 65535
INT32 i32 = -7
UINT32 u32 = 4000000000
INT64 i64 = -9000000000
UINT64 u64 = 18446744073709551615
REAL32 f = 0.5
REAL64 d = 0.25
BOOL yes = bool.true
// Common types of + (a type with itself stays itself).
PRINTLN "int8+uint8: ", i8 + u8, " ", typeof(i8 + u8)
PRINTLN "uint8+uint8 wraps: ", u8 + u8, " ", typeof(u8 + u8)
PRINTLN "uint16+uint8: ", u16 + u8, " ", typeof(u16 + u8)
PRINTLN "bool+uint16: ", yes + u16, " ", typeof(yes + u16)
PRINTLN "int16+uint16: ", i16 + u16, " ", typeof(i16 + u16)
PRINTLN "int32+int64: ", i32 + i64, " ", typeof(i32 + i64)
PRINTLN "uint32+int32: ", u32 + i32, " ", typeof(u32 + i32)
PRINTLN "uint64+int32: ", u64 + i32, " ", typeof(u64 + i32)
PRINTLN "uint64+uint8: ", u64 + u8, " ", typeof(u64 + u8)
PRINTLN "uint64+int64: ", u64 + i64, " ", typeof(u64 + i64)
PRINTLN "literals: ", 1 + 2, " ", typeof(1 + 2), " ", typeof(1.5)
PRINTLN "real32+real32: ", f + f, " ", typeof(f + f)
PRINTLN "real32+real64: ", f + d, " ", typeof(f + d)
PRINTLN "real32+literal: ", f + 1, " ", typeof(f + 1)
PRINTLN "int+real: ", i32 + d, " ", typeof(i32 + d)
// Subtraction makes its right operand signed first.
PRINTLN "uint32-uint32: ", u32 - u32 - u32, " ", typeof(u32 - u32)
PRINTLN "uint8-uint8: ", u8 - u8b, " ", typeof(u8 - u8b), " ", u8 - 251, " ", typeof(u8 - 251)
PRINTLN "literal-literal: ", 2 - 3, " ", typeof(2 - 3)
// Multiplication, division, remainder.
PRINTLN "mul: ", i8 * u8, " ", u16 * u16, " ", 1.5 * 4
PRINTLN "div signed: ", -7 / 2, " ", i32 / 2, " ", -7 % 3, " ", i32 % 4
PRINTLN "div unsigned: ", u32 / 3, " ", u32 % 7, " ", u64 / 2
PRINTLN "div real: ", 7.0 / 2, " ", 1 / 4.0, " ", 7.5 % 2, " ", f / 4
// Bitwise operators and shifts.
PRINTLN "bitwise: ", 6 & 3, " ", 6 | 3, " ", 6 ^ 3, " ", u8 & 15, " ", i32 | 1, " ", i32 ^ -1
PRINTLN "shift left: ", 1 << 4, " ", i32 << 1, " ", u8 << 2
PRINTLN "shift right: ", -16 >> 2, " ", i32 >> 1, " ", i8 >> 1, " ", u32 >> 30, " ", u8 >> 1
UINT32 top = 2147483648
UINT8 three = 3
PRINTLN "unsigned shift right: ", top >> three, " ", typeof(top >> three), " ", top >> 1
// Comparisons: unsigned types compare unsigned, reals ordered.
PRINTLN "compare: ", 1 < 2, " ", 2 <= 1, " ", 3 >= 3, " ", 3 > 3, " ", 2 == 2, " ", 2 != 2
PRINTLN "compare signed: ", i32 < u8, " ", i32 < 1, " ", i64 < i32
PRINTLN "compare unsigned: ", u32 > 1, " ", u32 > u16, " ", u32 > i32
PRINTLN "compare real: ", f == 0.5, " ", d < f, " ", 0.1 == 0.1
REAL32 tenth = 0.1
PRINTLN "real32 tenth is not real64 tenth: ", tenth == 0.1
// Texts compare by their characters, not by where they are stored.
STRING s = "hey"
PRINTLN "text compare: ", "b" < "a", " ", "a" < "b", " ", "abc" < "abd", " ", "Same" == "same", " ", "x" == "x"
PRINTLN "string compare: ", s == "hey", " ", "hey" == s, " ", s != "hey", " ", s < "z", " ", "z" < s, " ", s >= "hey"
// Logical operators evaluate both sides and give bool.
PRINTLN "logical: ", 1 AND 0, " ", 2 && 3, " ", 0 OR 0, " ", 0 || 4, " ", 1 XOR 1, " ", 1 XOR 0, " ", typeof(2 AND 3)
PRINTLN "not: ", NOT 0, " ", !5, " ", !d, " ", !0.0, " ", typeof(!i32)
METHOD noisy(INT v) RETURNS INT
PRINTLN "evaluated ", v
RETURN v
END
PRINTLN "no short-circuit: ", noisy(0) AND noisy(1), " ", noisy(1) OR noisy(2)
// Unary operators.
PRINTLN "negate: ", -u8, " ", typeof(-u8), " ", -i32, " ", typeof(-i32), " ", -d
PRINTLN "complement: ", ~0, " ", ~i32, " ", typeof(~i32), " ", ~u8, " ", typeof(~u8)
// Texts joined at compile time and at run time.
PRINTLN "joined: ", "abc" + 5, " ", 2.5 + "x", " ", "a" + "b", " ", 1 + 2 + "x", " ", "t" + 1e20
PRINTLN "joined at run time: ", "n" + i32, " ", s + "!", " ", "<" + s + ">", " ", "f=" + f
// Integer division by zero and the one overflowing quotient give 0 and a warning.
INT zero = 0
INT minus1 = -1
INT lowest = int32.min
PRINTLN "by zero: ", i32 / zero, " ", i32 % zero, " ", u64 / 0
PRINTLN "overflow: ", lowest / minus1, " ", lowest % minus1
PRINTLN "after the faults: ", 9 / 3
// Reals refuse the logical, bitwise and shift operators; the expression has no value.
PRINTLN "illegal on reals:"
PRINTLN 1.5 AND 2
PRINTLN d & 1
PRINTLN d | 1
PRINTLN d ^ 2
PRINTLN d << 1
PRINTLN 2 >> d
PRINTLN ~d
PRINTLN "end"
