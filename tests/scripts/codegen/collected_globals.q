// Every program global that holds a collected value keeps it alive through
// collections, whatever else was made and dropped meanwhile.
STRING s
VAR v
STRING names[]
INT nums[]
STRING fixed[2]
DEFINE object Note
PROPERTY STRING text = ""
END
Note kept
METHOD build()
s = "text " + 1 + " kept"
v = "var " + 2
names["a"] = "alpha" + 3
names["b"] = "beta" + 4
nums[7] = 49
fixed[1] = "fixed" + 5
INSTANCE Note made
.text = "member " + 6
END
kept = made
END
build()
gc_collect()
METHOD churn()
INT i = 0
LOOP i < 20000
STRING t = "garbage" + i
VAR w = t
i += 1
END
END
churn()
gc_collect()
churn()
PRINTLN s, " | ", v, " | ", names["a"], " ", names["b"], " | ", nums[7], " | ", fixed[1], " | ", kept.text
