// Natives and operators at their edges: division by zero, absent var
// operands, reals that no integer holds, lengths past the cap, text that
// is not valid UTF-8, and the window natives of a run without a window.
INT zero = 0
INT seven = 7
PRINTLN seven / zero, " ", seven % zero
VAR v = 7
VAR w = 0
PRINTLN v / w
VAR absent
VAR sum = v + absent
PRINTLN sum
REAL64 rzero = 0.0
REAL64 nan = rzero / rzero
REAL64 inf = 1.0 / rzero
INT fromNan = nan
INT fromInf = inf
INT fromMinusInf = -inf
PRINTLN fromNan, " ", fromInf, " ", fromMinusInf
PRINTLN is_nan(nan), " ", is_infinity(inf), " ", is_nan(1.0), " ", is_infinity(nan)
PRINTLN encrypt("abc", "key")
PRINTLN length(repeat("ab", 2000000000))
PRINTLN mid("hello", 1, 2000000000)
PRINTLN url_decode("%FFab"), " ", c_decode("\\xff")
profile_leave("never entered")
PRINTLN from_clipboard(), "|"
to_clipboard("copied")
PRINTLN from_clipboard()
PRINTLN message_box("title", "text", 0)
VAR parsed[] = json("[1, 2")
PRINTLN length(parsed)
