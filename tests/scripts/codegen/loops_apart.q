// Code outside every loop is compiled apart from the loops it calls: both
// halves share the globals, the strings and the methods, and a loop still
// reaches an event handler, which is called through a pointer.
INT64 total = 0
STRING label = "sum"
DEFINE object Counter
PROPERTY INT64 step = 3
METHOD next(INT64 v) RETURNS INT64
RETURN v + .step
END
EVENT on_tick(INT64 moment)
END
INSTANCE Counter c1
METHOD on_tick(INT64 moment)
total += moment
END
END
// Called from run-once code and from a loop.
METHOD twice(INT64 v) RETURNS INT64
RETURN v * 2
END
METHOD count(INT64 n) RETURNS INT64
INT64 i = 0
INT64 acc = 0
LOOP i < n
acc = c1.next(acc) + twice(i)
RAISE c1.on_tick(i)
i += 1
END LOOP
RETURN acc
END
METHOD describe(INT64 v) RETURNS STRING
RETURN label + " " + v + " " + twice(v)
END
total = 100
PRINTLN describe(count(4))
PRINTLN "total ", total
