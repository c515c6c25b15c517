// Map insert, update and lookup with integer keys. Argument: operations.
CONST INT keys = 50021
METHOD maps(INT n) RETURNS STRING
INT m[]
INT i = 0
LOOP i < n
m[(i * 31) % keys] += i % 1000
i += 1
END LOOP
INT64 check = 0
i = 0
LOOP i < n
// About one lookup in four misses.
check += m[(i * 17) % 65536]
i += 1
END LOOP
RETURN "maps_int " + check + " " + length(m)
END
INT n = program.args[length(program.args) - 1]
PRINTLN maps(n)
