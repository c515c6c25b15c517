// Particle effects on screen over a clear colour whose bytes differ: one
// particle held still with a fixed tint (the picture upright, its colours
// tinted), one at a fixed alpha, and a cloud of particles with random
// places, speeds and turns that must stay within the emitter's reach. The
// window is then resized and everything checked again.
METHOD on_init()
window.width = 320
window.height = 240
window.color = 0x204060FF
END
// Bursts of one particle reborn every 100 ms at the centre, never moving.
METHOD still(particle_effect_2d effect)
effect.count = 1
effect.release_mode = 1
effect.time_to_live = 100
effect.end_alpha = effect.start_alpha
END
INSTANCE particle_effect_2d tinted
END
tinted.x = 60
tinted.y = 60
still(tinted)
tinted.random_tint = 1
tinted.min_tint = 0x80FF40FF
tinted.max_tint = 0x80FF40FF
tinted.filename = "quadrants.png"
INSTANCE particle_effect_2d faded
END
faded.x = 160
faded.y = 60
faded.start_alpha = 0x80
still(faded)
faded.filename = "quadrants.png"
// Reborn within 20 units of the centre, then at most 0.01 units a
// millisecond for at most 500 ms, turning: a 4 x 4 quad stays within 29.
INSTANCE particle_effect_2d cloud
END
cloud.x = 240
cloud.y = 170
cloud.width = 4
cloud.height = 4
cloud.count = 300
cloud.min_x_start = -20
cloud.max_x_start = 20
cloud.min_y_start = -20
cloud.max_y_start = 20
cloud.spread = {0.01, 0.01, 0}
cloud.time_to_live = 500
cloud.angular_velocity_spread = 0.02
cloud.end_alpha = 255
cloud.filename = "quadrants.png"
PRINTLN "tinted: ", tinted.width, "x", tinted.height, " count ", tinted.count, " state ", tinted.state
PRINTLN "cloud: ", cloud.width, "x", cloud.height, " count ", cloud.count
INT frames = 0
INT since_resize = -1
// Only the resize the input asks for, once everything is shown.
METHOD on_resize()
IF frames >= 60
since_resize = 0
END IF
END
METHOD on_tick()
frames += 1
IF frames == 60
PRINTLN "ready: components ", tinted.mesh_component_count, " ", cloud.mesh_component_count
END IF
IF since_resize >= 0
since_resize += 1
IF since_resize == 10
PRINTLN "drawn ", window.width, " ", window.height
END IF
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
