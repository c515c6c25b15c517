// A group moved as one takes its children along for the hit test; an
// object holding the mouse capture hears the pointer move wherever it goes,
// until the capture is released. (The handler only counts; on_tick, which knows
// the instances, acts on the count.)
INT clicks = 0
DEFINE visobj_2d Tile
METHOD on_mouse_click(INT x, INT y, INT b)
PRINTLN "click ", .nameof()
clicks += 1
END
METHOD on_mouse_move(INT x, INT y, INT b)
IF .nameof() == "kid" && x == 390
PRINTLN "move kid ", x, " ", y
END IF
END
END
INSTANCE Tile floor
END
INSTANCE group team
END
INSTANCE Tile kid
END
floor.width = 800
floor.height = 600
kid.x = 10
kid.y = 10
kid.width = 50
kid.height = 50
team.add(kid)
INT frames = 0
INT acted = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
IF clicks == 1 && acted == 0
team.x = 300
acted = 1
END IF
IF clicks == 3 && acted == 1
kid.mouse_capture()
acted = 2
END IF
IF clicks == 4 && acted == 2
mouse_release()
acted = 3
END IF
IF clicks == 5 && acted == 3
system.quit()
END IF
END
