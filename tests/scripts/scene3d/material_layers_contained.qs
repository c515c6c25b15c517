// The program material_layers.q loads: its jade is the listed one.
uint32 diffuse = material.jade.diffuse
PRINTLN "contained layer's jade: ", right("0000000" + to_hex(diffuse), 8)
