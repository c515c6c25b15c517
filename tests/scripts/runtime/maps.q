// Maps: reads never insert, two key spaces, key order, values of reals.
int32 m[]
x = m[5]
println(length(m))
m[3] = 1
m['3'] = 2
println(length(m))
int32 k[]
k[-1] = 1
k[10] = 1
k[2] = 1
k['b'] = 1
k['a'] = 1
println(join(keys(k), ','))
real64 r[]
r[0] = 0.1
println(join(values(r), ','))
