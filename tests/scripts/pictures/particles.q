// particle_effect_2d without a window: the members' defaults, the picture
// members it takes from image, and count cut to 0 .. 65000 with a line in
// the log.
INSTANCE particle_effect_2d sparks
END
PRINTLN "typeof: ", typeof(sparks)
PRINTLN "count ", sparks.count, ", life ", sparks.time_to_live, " +- ", sparks.time_to_live_spread
PRINTLN "velocity ", sparks.velocity.x, " ", sparks.velocity.y, ", spread ", sparks.spread.x, ", gravity ", sparks.gravity.y, ", ground ", sparks.ground_plane.y
PRINTLN "turn ", sparks.angular_velocity, " +- ", sparks.angular_velocity_spread, ", release mode ", sparks.release_mode
PRINTLN "tint ", sparks.random_tint, " ", sparks.min_tint, " ", sparks.max_tint
PRINTLN "start area ", sparks.min_x_start, " ", sparks.max_x_start, " ", sparks.min_y_start, " ", sparks.max_y_start
PRINTLN "wobble ", sparks.x_sin_period, " ", sparks.x_sin_amplitude, " ", sparks.y_sin_period, " ", sparks.y_sin_amplitude, " ", sparks.x2_sin_period, " ", sparks.x2_sin_amplitude, " ", sparks.y2_sin_period, " ", sparks.y2_sin_amplitude
PRINTLN "alpha ", sparks.start_alpha, " to ", sparks.end_alpha
PRINTLN "image: ", sparks.state, " ", sparks.has_mipmaps, " ", sparks.width, "x", sparks.height
sparks.filename = "quadrants.png"
PRINTLN "with a picture: ", sparks.native_width, "x", sparks.native_height
METHOD set_count(INT n)
sparks.count = n
PRINTLN "count ", n, " gives ", sparks.count
END
set_count(-5)
set_count(70000)
set_count(65000)
set_count(16385)
set_count(0)
