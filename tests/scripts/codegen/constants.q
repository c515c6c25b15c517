// Named constants and the constants of the built-in types.
CONST INT a = 3
CONST INT a = 4
PRINTLN "first definition stays: ", a
CONST INT c, d = 1
PRINTLN "repeated value: ", c, " ", d
CONST REAL64 e, f = 2.5, 7
PRINTLN "reals: ", e, " ", f, " ", typeof(f)
CONSTANT INT h
PRINTLN "no value is zero: ", h
CONST UINT8 folded = 300
CONST INT sum = a * 10 + c
PRINTLN "folded: ", folded, " ", sum
INT x = 2
CONST INT b = x
PRINTLN b
CONST STRING g = "text"
PRINTLN g
++a
PRINTLN "still ", a
METHOD shadow() RETURNS INT
CONST INT a = 10
RETURN a
END
PRINTLN "a method's own constant: ", shadow(), " ", a
INT sized[a]
PRINTLN "array size from a constant: ", sized.length()
// Constants of the built-in types, reached through the type's name.
PRINTLN "bool: ", bool.true, " ", bool.false
PRINTLN "int8: ", int8.max, " ", int8.min, "; uint8: ", uint8.max, " ", uint8.min
PRINTLN "int16: ", int16.max, " ", int16.min, "; uint16: ", uint16.max
PRINTLN "int32: ", int32.max, " ", int32.min, "; uint32: ", uint32.max
PRINTLN "int64: ", int64.max, " ", int64.min, "; uint64: ", uint64.max
PRINTLN "real32: ", real32.digits, " ", real32.epsilon, " ", real32.max, " ", real32.min, " ", real32.mantissa
PRINTLN "real64: ", real64.digits, " ", real64.epsilon, " ", real64.max, " ", real64.infinity
PRINTLN "types: ", typeof(int8.max), " ", typeof(uint64.max), " ", typeof(real32.max), " ", typeof(bool.true)
PRINTLN "in expressions: ", int8.max + 1, " ", uint8.max * 2, " ", int32.max + 1
PRINTLN "colours: ", color.red, " ", typeof(color.red)
