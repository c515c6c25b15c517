// The 24 preset materials: name, ambient, diffuse, specular and emissive
// colours, and shininess (the listed value times 128).
METHOD hex(color c) RETURNS string
  uint32 u = c
  RETURN right("0000000" + to_hex(u), 8)
END
METHOD show(material m)
  PRINTLN nameof(m), " ", hex(m.ambient), " ", hex(m.diffuse), " ", hex(m.specular), " ", hex(m.emissive), " ", m.shininess
END
show(material.emerald)
show(material.jade)
show(material.obsidian)
show(material.pearl)
show(material.ruby)
show(material.turquoise)
show(material.brass)
show(material.bronze)
show(material.chrome)
show(material.copper)
show(material.gold)
show(material.silver)
show(material.black_plastic)
show(material.cyan_plastic)
show(material.green_plastic)
show(material.red_plastic)
show(material.white_plastic)
show(material.yellow_plastic)
show(material.black_rubber)
show(material.cyan_rubber)
show(material.green_rubber)
show(material.red_rubber)
show(material.white_rubber)
show(material.yellow_rubber)
