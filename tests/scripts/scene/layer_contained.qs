// The program a "layer" object loads in layer.q: it prints while it loads,
// and its objects are what the owner's queries list.
INT greeting = 7
INSTANCE visobj_2d backdrop
END
INSTANCE group panel
INSTANCE visobj_2d knob
END
END
PRINTLN "contained program runs, program.args ", length(program.args)
