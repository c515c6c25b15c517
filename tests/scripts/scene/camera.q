// The camera class: its defaults over the camera base's, moving along its
// own axes, and turning about them while keeping the distance to look_at.
INSTANCE camera c
END
PRINTLN "defaults: ", c.lod, " ", c.pov_offset_y, " ", c.pov_offset.z, " ", c.fog_start, " ", c.fog_end, " ", c.fog_density
PRINTLN "fog: ", c.fog_enabled, " ", c.linear_fog, " ", c.pixel_fog, " ", c.range_fog
PRINTLN "base: ", c.eye_z, " ", c.fov, " ", c.orientation_w, " ", c.color_mask
c.forward(10)
PRINTLN "forward: ", c.eye_z, " ", c.look_at_z
c.strafe_right(3)
c.strafe_up(2)
PRINTLN "strafed: ", c.eye_x, " ", c.eye_y, " ", c.look_at_x, " ", c.look_at_y
c.back(10)
c.strafe_left(3)
c.strafe_down(2)
PRINTLN "back: ", c.eye_x, " ", c.eye_y, " ", c.eye_z
c.yaw(90)
PRINTLN "yaw: ", floor(c.look_at_x + 0.5), " ", floor(c.look_at_z + 0.5), " up ", floor(c.up_x + 0.5), " ", floor(c.up_y + 0.5), " ", floor(c.up_z + 0.5)
c.yaw(-90)
PRINTLN "yaw back: ", floor(c.look_at_x * 1000 + 0.5), " ", floor(c.look_at_z + 0.5), " ", floor(c.orientation_w * 1000 + 0.5)
c.pitch(90)
c.horizontal_forward(5)
PRINTLN "pitched: ", c.eye_y, " ", floor(c.look_at_y + 0.5)
