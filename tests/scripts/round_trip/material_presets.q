// The material presets are records made for each run: a compiled program
// reaches this run's records, not the addresses of the run that compiled it.
uint32 diffuse = material.emerald.diffuse
PRINTLN nameof(material.pearl), " ", material.pearl.shininess, " ", to_hex(diffuse)
material.gold.bump_texture.scale_x = 4
PRINTLN nameof(material.gold), " ", material.gold.texture2.scale_x, " ", material.solid_wireframe
