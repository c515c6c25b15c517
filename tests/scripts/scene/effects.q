// The effect family as scripts see it: the technique constants, the
// defaults, the components of the float uniforms and a tree of them.
// (Upper-case members are out of the scripts' reach; the unit test reads them.)
PRINTLN "profiles: ", technique.arb, " ", technique.glsl, " ", technique.asm, " ", technique.hlsl, " ", technique.fx10
INSTANCE effect glow
END
INSTANCE technique shading
END
INSTANCE pass only
END
INSTANCE uniform_float3 hue
END
INSTANCE uniform_float strength
END
INSTANCE uniform_texture picture
END
glow.add(shading)
shading.add(only)
glow.add(hue)
glow.add(strength)
glow.add(picture)
PRINTLN "technique: ", shading.profile, " [", shading.fx_program, "]"
shading.profile = technique.glsl
only.vertex_program = "void main() {}"
PRINTLN "set: ", shading.profile, " ", only.vertex_program
hue.x = 1
hue.z = 3
PRINTLN "float3: ", hue.data.x, " ", hue.y, " ", hue.data.z, " ", hue.reg, " ", hue.reg_count
strength.data = 0.5
PRINTLN "float: ", strength.data, " ", strength.reg_count
PRINTLN "children of the effect: ", glow.children().length()
INSTANCE visobj_2d lit
END
lit.effect = glow
PRINTLN "an object names its effect"
