// One particle effect of N particles (10,000 by default) of one 16 x 16
// picture on an 800 x 600 window, free-running: a fountain reborn over a
// band at the top, thrown sideways and upwards at random, falling under
// gravity, turning and fading over lives of 0.8 to 1.2 s. After one second
// of warm-up the frames of the next three seconds (and at least two) are
// counted; "counting" marks the start. Argument: particles.
INT count = 10000
IF length(program.args) > 0
count = program.args[length(program.args) - 1]
END IF
INT frames = 0
INT counted = 0
INT started = 0

METHOD on_init()
window.width = 800
window.height = 600
system.target_fps = 0
system.background_fps = 0
END

INSTANCE particle_effect_2d fountain
END
fountain.x = 400
fountain.y = 100
fountain.width = 16
fountain.height = 16
fountain.min_x_start = -300
fountain.max_x_start = 300
fountain.min_y_start = -20
fountain.max_y_start = 20
fountain.velocity = {0, -0.1, 0}
fountain.spread = {0.2, 0.1, 0}
fountain.gravity = {0, 0.0004, 0}
fountain.time_to_live = 1000
fountain.time_to_live_spread = 200
fountain.angular_velocity_spread = 0.005
fountain.count = count
fountain.filename = "love/sprite.png"

METHOD on_load()
system.target_fps = 0
started = ticks()
END

METHOD on_tick()
frames += 1
INT elapsed = ticks() - started
IF elapsed >= 1000 AND counted == 0
counted = frames
started = ticks()
PRINTLN "counting"
END IF
IF counted > 0 AND elapsed >= 3000 AND frames - counted >= 2
PRINTLN "particles ", fountain.count, " frames ", frames - counted, " ms ", elapsed
system.quit()
END IF
END
