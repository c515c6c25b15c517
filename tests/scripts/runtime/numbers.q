// Number texts and math natives.
println(to_hex(255), ' ', to_hex(0))
println(1.0 / 3.0)
println(pow(2, -2), ' ', log(1000), ' ', ln(1), ' ', max(3), ' ', sum(1, 2, 3.5))
println(sign(-0.0), ' ', hibyte(4660), ' ', loword(65537), ' ', hiword(65537))
