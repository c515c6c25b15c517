// Methods of an INSTANCE's class and of the class it refines share a
// mangled name; each keeps its own body, also when run from bitcode and
// when called by name at run time.
DEFINE object Thing
METHOD on_custom(STRING s)
PRINTLN "class method ", s, " for ", .nameof()
END
END
INSTANCE Thing t1
METHOD on_custom(STRING s)
PRINTLN "t1's own method ", s
END
END
INSTANCE Thing t2
END
RAISE t1.on_custom("one")
RAISE t2.on_custom("two")
