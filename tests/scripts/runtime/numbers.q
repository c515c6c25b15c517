// Number texts and math natives.
PRINTLN to_hex(255), ' ', to_hex(0)
PRINTLN 1.0 / 3.0
PRINTLN pow(2, -2), ' ', log(1000), ' ', ln(1), ' ', max(3), ' ', sum(1, 2, 3.5)
PRINTLN sign(-0.0), ' ', hibyte(4660), ' ', loword(65537), ' ', hiword(65537)
