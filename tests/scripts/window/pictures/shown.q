// Pictures drawn at their own size, stretched, and cropped to cover a
// rectangle from the top or the bottom; the input reads their pixels back.
METHOD on_init()
window.width = 320
window.height = 240
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
INSTANCE image plain
END
INSTANCE image stretched
END
INSTANCE image_rect top_kept
END
INSTANCE image_rect bottom_kept
END
plain.x = 20
plain.y = 30
plain.filename = "quadrants.png"
stretched.x = 100
stretched.y = 30
stretched.width = 80
stretched.height = 40
stretched.filename = "quadrants.png"
top_kept.x = 20
top_kept.y = 100
top_kept.width = 100
top_kept.height = 50
top_kept.valign = image_rect.valign_top
top_kept.filename = "halves.png"
bottom_kept.x = 140
bottom_kept.y = 100
bottom_kept.width = 100
bottom_kept.height = 50
bottom_kept.valign = image_rect.valign_bottom
bottom_kept.filename = "halves.png"
PRINTLN "plain: ", plain.width, "x", plain.height, " native ", plain.native_width, "x", plain.native_height, " state ", plain.state
PRINTLN "constants: ", image_rect.align_left, " ", image_rect.align_centre, " ", image_rect.align_center, " ", image_rect.align_right, " ", image_rect.valign_bottom, " ", image_rect.valign_centre, " ", image_rect.valign_center, " ", image_rect.valign_top
PRINTLN "defaults: ", top_kept.align, " ", plain.is_alpha_tested, " ", plain.has_mipmaps
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "ready, state ", plain.state
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
