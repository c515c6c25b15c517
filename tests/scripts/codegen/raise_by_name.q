// RAISE of a name that the class declares as no event: the runtime calls
// every fitting method of that name in the object's class and its bases,
// with the arguments boxed and unboxed on the way.
DEFINE object Thing
METHOD on_custom(STRING s, INT n)
PRINTLN "thing ", .nameof(), " got ", s, " ", n
END
METHOD on_ping()
PRINTLN "thing ping ", .nameof()
END
EVENT on_event(INT v)
END
DEFINE Thing Gadget
METHOD on_ping()
PRINTLN "gadget ping ", .nameof()
END
METHOD on_real(REAL64 r, BOOL flag)
PRINTLN "gadget real ", r, " ", flag
END
METHOD on_other(Thing who)
PRINTLN "gadget other ", who.nameof()
END
END
INSTANCE Thing t1
END
INSTANCE Gadget g1
END
RAISE t1.on_custom("text", 1)
RAISE t1.on_custom("again", 2.7)
RAISE g1.on_custom("inherited", 3)
RAISE g1.on_ping()
RAISE g1.on_real(0.25, bool.true)
RAISE g1.on_other(t1)
RAISE t1.on_real(1.0, bool.false)
RAISE t1.nosuchmethod(1)
// An event without a handler does nothing.
RAISE t1.on_event(5)
// What cannot be raised.
INT k = 3
RAISE k.on_custom("x", 1)
RAISE notacall
PRINTLN "end"
