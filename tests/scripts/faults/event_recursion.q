// An event raised from its own handler, until the stack runs out.
DEFINE object Echo
EVENT on_ping(INT n)
END
INSTANCE Echo e
METHOD on_ping(INT n)
RAISE e.on_ping(n + 1)
END
END
PRINTLN "before"
RAISE e.on_ping(0)
