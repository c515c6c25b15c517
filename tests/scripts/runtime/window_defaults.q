// The WINDOW record as compiled code sees it before any window exists: its
// defaults, the aliases of its vector members, its constants, and "move"
// only storing the rectangle.
PRINTLN window.x, " ", window.y, " ", window.width, " ", window.height
PRINTLN window.scale_width, " ", window.scale_height, " ", window.title
PRINTLN window.state, " ", window.decorations, " ", window.tablet_mode
PRINTLN window.color == window.colour, " ", window.top_color, " ", window.bottom_colour, " ", window.resize_color, " ", length(window.renderer)
PRINTLN window.state_maximized, " ", window.decoration_border + window.decoration_title_bar, " ", window.decoration_no_nc_rendering
PRINTLN key.return, " ", key.enter, " ", key.left_shift == key.shift, " ", key.f15, " ", key.info
window.move(10, 20, 300, 200)
PRINTLN window.x, " ", window.y, " ", window.width, " ", window.height
window.minimize()
PRINTLN window.state
system.window_title = "kiosk"
PRINTLN window.title
