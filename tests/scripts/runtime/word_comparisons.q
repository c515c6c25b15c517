// Colours and time_unix values compare as the integers they are: a colour
// by its unsigned word (variables, members, parameters, constants and
// integer literals alike), a time_unix by its signed count of seconds.
color a = 0x00FF00FF
color b = 0x00FF00FF
color c = 0x80FF40FF
PRINTLN "equal ", a == b, " ", a == c, " ", a != b, " ", a != c
PRINTLN "literal ", a == 0x00FF00FF, " ", 0x80FF40FF == c, " ", c != 0x80FF40FF
PRINTLN "named ", color.red == 0xFF0000FF, " ", c == color.red
// Unsigned: the word with its top bit set is the larger.
PRINTLN "order ", a < c, " ", c < a, " ", c >= a, " ", a <= b
IF a == b
PRINTLN "branch taken"
END IF
window.top_color = c
PRINTLN "member ", window.top_color == c, " ", window.top_color == a
METHOD same(color x, color y) RETURNS BOOL
RETURN x == y
END
PRINTLN "parameters ", same(a, b), " ", same(a, c)
color list[3]
list[1] = c
PRINTLN "element ", list[1] == c, " ", list[0] == c
time_unix t = 1000
time_unix u = 1000
time_unix v = -5
PRINTLN "time ", t == u, " ", t != u, " ", v < t, " ", t > v, " ", t == 1000
