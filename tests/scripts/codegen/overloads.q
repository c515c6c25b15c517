// Overload resolution: the lowest total conversion cost wins; ties go to
// the function named most recently in scope, else to the first declared,
// with a warning; arity and variable argument lists.
METHOD f(INT32 x) RETURNS STRING
RETURN "f(int32)"
END
METHOD f(REAL64 x) RETURNS STRING
RETURN "f(real64)"
END
METHOD f(STRING s) RETURNS STRING
RETURN "f(string)"
END
METHOD f(INT a, INT b) RETURNS STRING
RETURN "f(int32, int32)"
END
REAL32 r = 2
UINT8 small = 1
VAR boxed = 1
PRINTLN "by rank: ", f(1), " ", f(small), " ", f(1.5), " ", f(r), " ", f("x"), " ", f(boxed)
PRINTLN "by arity: ", f(1, 2), " ", f(1.5, 2)
PRINTLN f(1, 2, 3)
PRINTLN "after the missing one"
// Two functions of equal cost: before either is named, the first declared
// (with a warning); after, the one named last.
PRINTLN "tie before: ", g(1)
METHOD g(INT32 x) RETURNS STRING
RETURN "g(int32)"
END
METHOD g(UINT32 x) RETURNS STRING
RETURN "g(uint32)"
END
PRINTLN "tie after: ", g(1)
// A literal -3 is an int64, so the library's sign(int64) fits exactly;
// 0 is a uint64, which fits both equally, and the script's is in scope.
METHOD sign(INT v) RETURNS STRING
RETURN "script sign"
END
PRINTLN "library against script: ", sign(-3), " ", sign(0)
// Derived classes pass where their base is expected, at a higher cost.
DEFINE object Animal
END
DEFINE Animal Dog
END
INSTANCE Animal a1
END
INSTANCE Dog d1
END
METHOD describe(Animal who) RETURNS STRING
RETURN "animal " + who.nameof()
END
METHOD describe(Dog who) RETURNS STRING
RETURN "dog " + who.nameof()
END
METHOD onlyAnimals(Animal who) RETURNS STRING
RETURN "only animals: " + who.nameof()
END
PRINTLN "classes: ", describe(a1), ", ", describe(d1), ", ", onlyAnimals(d1)
// Variable argument lists: every value is counted and converted.
PRINTLN "variadic: ", max(1, 5, 3), " ", max(7), " ", min(4, -2, 9), " ", sum(1, 2, 3, 4.5), " ", concat("a", "b", 3)
