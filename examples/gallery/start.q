// A picture gallery: six pictures in a grid. Click or touch one and it
// grows from its place in the grid to fill the window; drag (with the
// mouse or a finger) left or right to go to the next or previous picture;
// a tap without a drag puts it back in the grid. Escape quits.
// make_package.q packs this script and its pictures into gallery.qvx,
// which the engine runs as it runs this file.

INT columns = 3
INT rows = 2
INT cell = 120     // the grid's pitch, in pixels
INT thumb_side = 100   // a thumbnail's side
INT shown = 0      // the picture filling the window, 0 when none

METHOD on_init()
window.title = "Gallery"
window.width = 640
window.height = 400
// One colour top and bottom: the background the pictures sit on.
window.top_color = 0x204060FF
window.bottom_color = 0x204060FF
END

// Names are not case-sensitive, and a class, variable or member may not
// share its name with a built-in class ("view" and "Viewer" would clash,
// as would "Thumbnail" with the engine's thumbnail).
// A grid picture is an image that knows its number and answers clicks and
// touches. Its handlers hear the point in its own units.
DEFINE image GridPicture
PROPERTY INT number = 0
METHOD on_mouse_click(INT x, INT y, INT buttons)
open_picture(.number)
END
METHOD on_touch_up(INT x, INT y, INT w, INT h, INT id)
open_picture(.number)
END
END

// The big view: the picture shown over the whole window. Mouse and touch
// share one drag: where it went down, and where it went up.
DEFINE image PictureView
PROPERTY REAL down_x = 0
PROPERTY INT pressed = 0
METHOD on_mouse_down(INT x, INT y, INT buttons)
.press(x)
END
METHOD on_mouse_up(INT x, INT y, INT buttons)
.release(x)
END
METHOD on_touch_down(INT x, INT y, INT w, INT h, INT id)
.press(x)
END
METHOD on_touch_up(INT x, INT y, INT w, INT h, INT id)
.release(x)
END
METHOD press(REAL x)
.down_x = x
.pressed = 1
END
// A drag of more than a tenth of the picture swipes; less is a tap.
METHOD release(REAL x)
IF .pressed == 0
RETURN
END IF
.pressed = 0
REAL moved = x - .down_x
IF moved < 0 - .native_width / 10
swipe(1)
ELSEIF moved > .native_width / 10
swipe(-1)
ELSE
close_picture()
END IF
END
END

// Where the thumbnail of picture n sits in the window.
METHOD cell_x(INT n) RETURNS INT
RETURN 20 + ((n - 1) % columns) * cell
END
METHOD cell_y(INT n) RETURNS INT
RETURN 20 + ((n - 1) / columns) * cell
END

// The grid: each thumbnail takes its picture and its cell from its number.
METHOD place(GridPicture t, INT n)
t.number = n
t.filename = "pictures/" + n + ".png"
t.x = cell_x(n)
t.y = cell_y(n)
t.width = thumb_side
t.height = thumb_side
END
INSTANCE GridPicture thumb1
END
INSTANCE GridPicture thumb2
END
INSTANCE GridPicture thumb3
END
INSTANCE GridPicture thumb4
END
INSTANCE GridPicture thumb5
END
INSTANCE GridPicture thumb6
END
place(thumb1, 1)
place(thumb2, 2)
place(thumb3, 3)
place(thumb4, 4)
place(thumb5, 5)
place(thumb6, 6)

INSTANCE PictureView view
.visible = 0
END

METHOD open_picture(INT number)
IF shown != 0
RETURN
END IF
shown = number
view.filename = "pictures/" + number + ".png"
// Start on top of the thumbnail, then tween to the whole window.
view.x = cell_x(number)
view.y = cell_y(number)
view.width = thumb_side
view.height = thumb_side
view.visible = 1
view.bring_to_front()
view.x, view.y = 0, 0 IN 250, 250 TWEEN ease_out
view.width, view.height = window.width, window.height IN 250, 250 TWEEN ease_out
PRINTLN "opened picture ", number
END

METHOD swipe(INT step)
shown = (shown - 1 + step + columns * rows) % (columns * rows) + 1
view.filename = "pictures/" + shown + ".png"
PRINTLN "swiped to picture ", shown
END

METHOD close_picture()
PRINTLN "closed picture ", shown
view.visible = 0
shown = 0
END

// The big view follows the window's size.
METHOD on_resize()
PRINTLN "window ", window.width, " by ", window.height
IF shown != 0
view.width = window.width
view.height = window.height
END IF
END

// The first frames are drawn: say the gallery is ready (a test waits for it).
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "gallery of ", columns * rows, " pictures ready"
END IF
END

METHOD on_key_down(INT code, INT modifiers)
IF code == key.escape
system.quit()
END IF
END
