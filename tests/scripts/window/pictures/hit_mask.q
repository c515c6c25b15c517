// Alpha hit masks: with hit_detection_mode 3 a click on a transparent pixel
// misses an alpha-tested picture and hits one whose testing is off; an RGB
// picture's rectangle is hit anywhere.
DEFINE image Clicky
METHOD on_mouse_click(INT x, INT y, INT b)
PRINTLN "click ", .nameof(), " at ", x, " ", y
IF .nameof() == "last"
system.quit()
END IF
END
END
INSTANCE Clicky masked
END
INSTANCE Clicky unmasked
END
INSTANCE Clicky last
END
masked.x = 20
masked.y = 20
masked.hit_detection_mode = 3
masked.filename = "half_clear.png"
unmasked.x = 100
unmasked.y = 20
unmasked.hit_detection_mode = 3
unmasked.filename = "half_clear.png"
unmasked.is_alpha_tested = 0
last.x = 200
last.y = 20
last.hit_detection_mode = 3
last.filename = "quadrants.png"
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
END
