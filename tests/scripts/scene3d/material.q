// The material class as scripts see it: a new material's defaults, the
// render-mode constants, the texture slots and their other names, and the
// presets. The slots are records inside the material, so assigning one
// copies the texture; a material variable refers to a record, so assigning
// a material to it copies nothing.
METHOD hex(color c) RETURNS string
  uint32 u = c
  RETURN right("0000000" + to_hex(u), 8)
END
INSTANCE material m
END
PRINTLN "colours: ", hex(m.ambient), " ", hex(m.diffuse), " ", hex(m.specular), " ", hex(m.emissive)
PRINTLN "reals: ", m.shininess, " ", m.transparency, " ", m.transparent_alpha_ref
PRINTLN "shading, lighting, zbuffer, zwrite: ", m.gouraud_shading, m.lighting, m.zbuffer, m.zwrite_enable
PRINTLN "backface culling: ", m.backface_culling
PRINTLN "filters: ", m.bilinear_filter, m.trilinear_filter, m.anisotropic_filter
PRINTLN "normalize, additive, alpha channel: ", m.normalize_normals, m.additive_color, m.transparent_alpha_channel
PRINTLN "modes: ", m.render_mode, " ", m.smoothing_group, "; constants ", material.normal, " ", material.wireframe, " ", material.solid_wireframe
PRINTLN "slots: ", m.texture0.scale_x, " ", m.texture3.scale_z, " ", m.texture1.lod_bias, " ", m.texture2.wrap_s

// The other names of slots 0, 1 and 2.
m.diffuse_map.lod_bias = 2.5
m.ambient_texture.rotate_z = 45
m.bump_texture.scale_y = 3
PRINTLN "written through other names: ", m.texture0.lod_bias, " ", m.texture1.rotate_z, " ", m.texture2.scale_y, " ", m.texture3.scale_y
PRINTLN "read through other names: ", m.diffuse_texture.lod_bias, " ", m.ambient_map.rotate_z, " ", m.bump_map.scale_y
INSTANCE texture_1d stripes
END
stripes.lod_bias = 4
stripes.wrap_t = 1
m.diffuse_map = stripes
m.bump_map = stripes
PRINTLN "whole slots: ", m.texture0.lod_bias, " ", m.texture0.wrap_t, " ", m.texture2.lod_bias, " ", m.texture2.scale_y, " ", m.texture1.lod_bias
m.texture3 = m.texture1
PRINTLN "slot to slot: ", m.texture3.rotate_z

// Presets: shininess is the listed value times 128.
PRINTLN "pearl: ", nameof(material.pearl), " ", typeof(material.pearl), " ", material.pearl.shininess, " emissive ", hex(material.pearl.emissive)
PRINTLN "ruby: ", hex(material.ruby.ambient), " ", hex(material.ruby.diffuse), " ", hex(material.ruby.specular), " ", material.ruby.shininess
PRINTLN "preset defaults: ", material.ruby.transparent_alpha_ref, " ", material.ruby.lighting, " ", material.ruby.backface_culling

// A material variable refers to a record: given a preset, it is the
// preset, shared by every later use.
material shiny = material.jade
shiny.diffuse = 0x11223344
PRINTLN "a preset changed through a variable: ", nameof(shiny), " ", hex(material.jade.diffuse)
