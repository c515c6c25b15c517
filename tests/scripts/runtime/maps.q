// Maps: reads never insert, two key spaces, key order, values of reals.
int32 m[]
int32 x = m[5]
PRINTLN length(m)
m[3] = 1
m['3'] = 2
PRINTLN length(m)
int32 k[]
k[-1] = 1
k[10] = 1
k[2] = 1
k['b'] = 1
k['a'] = 1
PRINTLN join(keys(k), ',')
real64 r[]
r[0] = 0.1
PRINTLN join(values(r), ',')
