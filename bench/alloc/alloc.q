// Allocation churn: small objects made one after another, the last 1024
// kept in a ring, the evicted ones left to the collector. Argument: objects.
DEFINE object Cell
PROPERTY INT64 a = 0
PROPERTY INT64 b = 0
END
CONST INT ringSize = 1024
Cell ring[1024]

METHOD churn(INT n) RETURNS STRING
INT64 check = 0
INT i = 0
LOOP i < n
INT slot = i % ringSize
// Detaches the evicted object from the layer; the collector takes it.
DELETE ring[slot]
INSTANCE Cell c
END
c.a = i
c.b = i % 1000
ring[slot] = c
IF i >= 512
check += ring[(i + 512) % ringSize].b
END IF
i += 1
END LOOP
RETURN "alloc " + check
END
INT n = program.args[length(program.args) - 1]
PRINTLN churn(n)
