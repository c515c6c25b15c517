// Array sizes: a constant gives a fixed array; anything else is reported
// and the variable becomes an array of unlimited size (a map).
CONST INT three = 3
INT fixed[three]
fixed[2] = 7
PRINTLN length(fixed), " ", fixed[2]
INT n = 3
STRING open[n]
open[5] = "five"
PRINTLN length(open), " ", open[5]
// A type name where the size belongs has no value at all.
STRING named[STRING]
named["k"] = "v" + 1
PRINTLN named["k"]
