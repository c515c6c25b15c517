// The light classes' members as scripts see them: the defaults, the
// visobj_3d part beneath them, and members kept as assigned. (LIGHT itself
// and LIGHT_TYPE are upper-case, out of the scripts' reach: the unit test
// reads them.)
INSTANCE light_spot s
END
INSTANCE light_ambient a
END
PRINTLN "colours: ", s.ambient.r, " ", s.ambient.alpha, " ", s.diffuse.g, " ", s.specular.b, " ", s.specular.alpha
PRINTLN "attenuation: ", s.constant_attentuation, " ", s.linear_attentuation, " ", s.quadratic_attentuation
PRINTLN "falloff: ", s.falloff_angle, " ", s.falloff_exponent, " shadows ", s.cast_shadows
PRINTLN "3d part: ", s.visible, " ", s.scale_x, " ", s.orientation_w, " ", s.hit_detection_mode
s.diffuse = 0x11223344
s.falloff_angle = 30
s.cast_shadows = 0
s.z = 4
PRINTLN "kept: ", s.diffuse.r, " ", s.falloff_angle, " ", s.cast_shadows, " ", s.position.z
PRINTLN "ambient: ", a.linear_attentuation, " ", a.cast_shadows
