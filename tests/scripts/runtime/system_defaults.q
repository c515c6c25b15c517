// SYSTEM members read and written from a script: their defaults, an index
// path into a vector member, the embedded TUNING and locale records, and
// the texts of the deprecated window members.
PRINTLN system.window_size.x, " ", system.window_size.y
PRINTLN system.window_width, " ", system.window_height
PRINTLN system.target_fps, " ", system.background_fps
PRINTLN system.tuning.reclaim_in_frames, " ", system.tuning.enable_gc_in_frames
PRINTLN system.show_splash, " ", system.cursor_visible
PRINTLN system.window_title
PRINTLN system.locale
PRINTLN system.locale_info.is_metric
system.window_width = 640
PRINTLN system.window_size.x
system.window_title = "kiosk"
system.window_to_front()
