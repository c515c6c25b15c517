// Source the code generator once crashed on: each case is reported (or
// refused) with its line, and the program around it still runs.
// A result type that names nothing.
METHOD unknownResult() RETURNS nosuchtype
RETURN 1
END
unknownResult()
// A class defined again inside its own definition keeps its constructor.
DEFINE object Outer
PROPERTY INT a = 1
DEFINE object Outer
PROPERTY INT b = 2
END
END
INSTANCE Outer o
END
PRINTLN "nested definition: ", o.a
// Increments of a call's result: a value, not a place.
STRING lowered = -- upper("ab")
STRING raised = ++ upper("cd")
PRINTLN "increments of a result: ", lowered, " ", raised
// Type names where a value belongs, a call's result as a target.
INT x = 3
SWITCH REAL64
CASE 1
PRINTLN "never"
END
SWITCH x
CASE VAR
PRINTLN "never"
CASE 3
PRINTLN "switch goes on: ", x
END
PRINTLN "a" + VAR
eval("x") -= 1
PRINTLN "after the type names: ", x
// Array sizes that do not fit: refused, the declaration is left out.
INT huge[2147483648]
INT product[65536][65536]
INT wide[2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2][2]
// A large local array is cleared without one giant store.
METHOD large() RETURNS INT
INT many[200000]
many[199999] = 5
RETURN many[199999] + many[0]
END
PRINTLN "large local array: ", large()
// A chain of over a hundred thousand terms is refused, not a stack overflow.
INT total = 0
STRING chain = "total = 1" + repeat(" + 1", 140000)
eval(chain)
PRINTLN "deep chain: ", total
