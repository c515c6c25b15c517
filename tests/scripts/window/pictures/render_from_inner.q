// The program a layer object runs in render_from.q: one picture at (20, 2).
INSTANCE image shown
END
shown.x = 20
shown.y = 2
shown.filename = "quadrants.png"
