// WINDOW's "geometry": the GEOMETRY defaults, values kept without a window,
// and the members after it (and their aliases) still where they were.
PRINTLN "defaults: ", window.geometry.drag_min_y, " ", window.geometry.drag_max_y, " ", window.geometry.right_resize_max_x, " ", window.geometry.min_width, " ", window.geometry.min_height
window.geometry.drag_max_y = 40
window.geometry.min_width = 320
PRINTLN "stored: ", window.geometry.drag_min_y, " ", window.geometry.drag_max_y, " ", window.geometry.min_width
window.top_colour = 255
window.bottom_color = 65280
window.tablet_mode = 1
PRINTLN "after it: ", window.top_color, " ", window.bottom_colour, " ", window.tablet_mode, " ", window.decorations
