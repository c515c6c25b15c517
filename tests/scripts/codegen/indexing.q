// Indexing: characters of strings, elements of fixed arrays (nested too),
// entries of maps with number and text keys; members through a dot.
STRING s = "hello"
PRINTLN "characters: ", s[0], " ", s[4], " ", typeof(s[1])
s[0] = 74
PRINTLN "written: ", s
METHOD firstOf(STRING t) RETURNS INT
t[0] = 88
PRINTLN "parameter written: ", t
RETURN t[0]
END
PRINTLN "caller's copy: ", firstOf(s), " ", s
PRINTLN "a call's result: ", upper(s)[1]
INT32 arr[3]
arr[0] = 10
arr[2] = 30
PRINTLN "array: ", arr[0], " ", arr[1], " ", arr[2], " ", arr.length()
arr.clear()
PRINTLN "cleared: ", arr[0], " ", arr[2]
INT i = 1
arr[i + 1] = 7
arr[1.9] = 5
PRINTLN "computed index: ", arr[2], " ", arr[1]
INT grid[2][3]
grid[1][2] = 7
grid[0][1] = grid[1][2] * 2
PRINTLN "nested: ", grid[1][2], " ", grid[0][1], " ", grid[0][2], " ", grid.length(), " ", grid[1].length()
METHOD total(INT32 values[3]) RETURNS INT
values[0] = 100
RETURN values[0] + values[1] + values[2]
END
arr[0] = 1
PRINTLN "array parameter: ", total(arr), " ", arr[0]
// Maps: reading an absent key gives zero; number and text keys are apart.
INT m[]
m[1] = 5
m["a"] = 6
m[2.7] = 9
m["1"] = 11
PRINTLN "map: ", m[1], " ", m["a"], " ", m[2], " ", m["1"], " ", m[99], " ", length(m)
STRING names[]
names["x"] = "ex"
names["y"] += "why"
PRINTLN "map of strings: ", names["x"], " ", names["y"], " ", length(names)
STRING key = "x"
PRINTLN "string key: ", names[key], " ", names[key + ""]
INT nested[][]
nested[1][2] = 3
PRINTLN "map of maps: ", nested[1][2], " ", length(nested)
// What cannot be indexed, and members of nothing.
INT k = 5
PRINTLN k[0]
INT x = 42
PRINTLN nosuch.x
PRINTLN nosuch[1]
PRINTLN "the global x was not read: ", x
DEFINE object Point
PROPERTY INT px = 1
END
INSTANCE Point p1
END
PRINTLN "member: ", p1.px
PRINTLN p1.nosuch
PRINTLN "end"
