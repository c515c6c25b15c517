// RAISE of a method that only the object's own class has: the arguments
// travel boxed to the run-time call, which passes each as its own type.
DEFINE visobj_2d Shape
END
DEFINE Shape Circle
METHOD on_hit(INT n, REAL64 r, STRING s, Shape other)
PRINTLN "hit ", .nameof(), " ", n, " ", r, " ", s, " ", other.nameof()
END
METHOD on_hit(STRING s)
PRINTLN "hit with text only: ", s
END
END
INSTANCE Circle c1
END
INSTANCE Shape plain
END
Shape some = c1
RAISE some.on_hit(3, 2.5, "text", plain)
RAISE some.on_hit("alone")
some = plain
RAISE some.on_hit(1, 1.5, "nobody", plain)
PRINTLN "done"
