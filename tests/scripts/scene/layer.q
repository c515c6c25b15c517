// A "layer" object loads another program as a contained layer: the program
// runs as it loads, the owner lists its objects and evaluates code in it,
// and the owner's own natives still act on the owner afterwards.
INSTANCE layer inner
END
INSTANCE group shelf
INSTANCE visobj_2d book
END
END
PRINTLN "defaults: ", inner.state, " ", inner.active, " ", inner.async, " ", layer.playing, " ", layer.stopped
PRINTLN "inert: ", inner.eval("PRINTLN 1"), " ", inner.children().length(), " ", inner.hit(1, 1).length()
inner.play()
PRINTLN "played before loading: ", inner.state
inner.filename = program.args[length(program.args) - 1]
PRINTLN "loaded; children ", inner.children().length(), ", siblings ", inner.siblings().length()
PRINTLN "named knob: ", inner.children_if_nameof("knob").length()
PRINTLN "groups: ", inner.children_if_typeof("group").length(), " ", inner.siblings_if_typeof("group").length()
PRINTLN "top-level named knob: ", inner.siblings_if_nameof("knob").length()
PRINTLN "eval: ", inner.eval("PRINTLN \"inside, greeting \", greeting")
PRINTLN "eval error: ", inner.eval("PRINTLN (")
INSTANCE visobj_2d late
END
PRINTLN "owner's tree still its own: ", shelf.sibling_next().nameof(), " ", shelf.children().length(), " ", inner.children().length()
inner.stop()
PRINTLN "stopped: ", inner.state
inner.filename = "http://127.0.0.1:9/remote.q"
PRINTLN "remote program refused: ", inner.children().length()
inner.filename = "no_such_program.q"
PRINTLN "failed load leaves no layer: ", inner.children().length(), " ", inner.eval("PRINTLN 2")
