// Timed assignments hand each value to the layer's tweens; without a
// window the layer never advances them, so the values stay as they were.
INT x = 0
REAL32 y = 1.5
COLOR c = color.red
x = 10 IN 500 TWEEN ease_out
PRINTLN "one target: ", x
x, y = 1, 2 IN 100, 200 TWEEN linear, bounce_in
PRINTLN "two targets: ", x, " ", y
x = {1, 2, 3} IN {100, 100, 100} TWEEN {ease_in, ease_out}
PRINTLN "a set of values: ", x
x += 5 IN 100 TWEEN uniform
PRINTLN "compound operator: ", x
x = 7 IN 100
PRINTLN "no easing: ", x
c = color.blue IN 100 TWEEN none
PRINTLN "colour: ", c
x, y = 1, 2, 3 IN 100 TWEEN linear
PRINTLN "discarded value: ", x, " ", y
// EVERY has no code.
x = 1 EVERY 100
PRINTLN "every: ", x
// No "in" for strings; an easing name that names no fitting function.
STRING s = "a"
s = "b" IN 100 TWEEN ease_in
PRINTLN "string: ", s
METHOD my_curve(INT32 target, INT32 value, UINT32 start, UINT32 duration)
PRINTLN "wrong: called"
END
x = 4 IN 250 TWEEN my_curve
PRINTLN "custom curve: ", x
// A stack variable may not be tweened: its value is set at once.
METHOD onStack() RETURNS INT
INT v = 1
v = 9 IN 100 TWEEN linear
RETURN v
END
PRINTLN "stack variable: ", onStack()
// A member of an object is tweened like a global.
DEFINE object Sprite
PROPERTY INT px = 3
END
INSTANCE Sprite sp
END
sp.px = 30 IN 100 TWEEN ease_in
PRINTLN "member: ", sp.px
