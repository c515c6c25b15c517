// Each program compiled gets preset records of its own: a preset changed
// in one layer keeps its listed values in a layer loaded after the change.
METHOD hex(color c) RETURNS string
  uint32 u = c
  RETURN right("0000000" + to_hex(u), 8)
END
material.jade.diffuse = 0x11223344
INSTANCE layer inner
END
inner.filename = program.args[length(program.args) - 1]
PRINTLN "eval in the contained layer: ", inner.eval("PRINTLN nameof(material.jade), \" \", material.jade.shininess")
PRINTLN "this layer's jade: ", hex(material.jade.diffuse)
