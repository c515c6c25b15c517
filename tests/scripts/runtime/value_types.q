// Value types from a script: vector members and natives, a matrix built by
// member stores (its elements, not a stale identity flag, decide the
// product), colours by name, text and tone, and calendar dates.
VEC3 p
p.x = 1
p.y = 2
p.z = 2
VEC3 k
k.z = 1
PRINTLN p.length(), " ", p.dot_product(k)
VEC3 q = p + p
PRINTLN q.x, " ", q.y, " ", q.z
VEC3 cr = p.cross_product(k)
PRINTLN cr.x, " ", cr.y, " ", cr.z
VEC3 neg = -p
PRINTLN neg.x, " ", neg.z
VEC2 v2
v2.x = 3
v2.y = 4
PRINTLN v2.length()
MAT4 m
m.m0 = 1
m.m5 = 1
m.m10 = 1
m.m15 = 1
MAT4 i2 = m * m
m.m12 = 5
MAT4 t = m * m
PRINTLN i2.m12, " ", t.m12, " ", t.m0
COLOR c = color.red
PRINTLN c.r, " ", c.g, " ", c.b, " ", c.alpha
STRING text = "0x00ff0080"
COLOR d = text
PRINTLN d.g, " ", d.alpha
COLOR g = to_gray_scale(c)
PRINTLN g.r, " ", g.alpha
COLOR white = color.white
PRINTLN to_monochrome(white).r
STRING asText = c
UINT32 asWord = c
PRINTLN asText, " ", asWord
DATETIME leap = date(2024, 2, 29)
PRINTLN leap.year(), " ", leap.month(), " ", leap.day(), " ", leap.weekday(), " ", leap.yearday()
DATETIME pastDecember = date(2020, 13, 1)
PRINTLN pastDecember.year(), " ", pastDecember.month(), " ", pastDecember.day()
DATETIME dayZero = date(2021, 3, 0)
PRINTLN dayZero.month(), " ", dayZero.day()
