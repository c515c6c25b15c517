// Clicks reach the topmost object under the pointer: a later sibling over an
// earlier one, an object with
// hit_detection_mode 0 let through, invisible subtrees skipped. Handlers
// hear the point in the object's own units.
DEFINE visobj_2d Tile
METHOD on_mouse_click(INT x, INT y, INT b)
PRINTLN "click ", .nameof(), " at ", x, " ", y
IF .nameof() == "last"
system.quit()
END IF
END
END
INSTANCE Tile under
END
INSTANCE Tile over
END
INSTANCE Tile glass
END
INSTANCE Tile hidden
END
INSTANCE Tile inner
END
INSTANCE Tile last
END
under.x = 20
under.y = 20
under.width = 200
under.height = 200
over.x = 100
over.y = 100
over.width = 200
over.height = 200
glass.x = 250
glass.y = 250
glass.width = 40
glass.height = 40
glass.hit_detection_mode = 0
hidden.x = 30
hidden.y = 30
hidden.width = 50
hidden.height = 50
hidden.visible = 0
inner.x = 10
inner.y = 10
inner.width = 20
inner.height = 20
last.x = 400
last.y = 20
last.width = 50
last.height = 50
hidden.add(inner)
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
END
