// Two root layers and a drag from another program: this one has no drop
// callbacks and so no opinion; the contained layer's "drop_format_supported"
// decides (it takes file lists only). Both layers then hear the drop, with
// the decoded paths of the file list even though a text was offered first.
INSTANCE layer inner
END
inner.play()
STRING here = program.args[length(program.args) - 1]
inner.filename = left(here, length(here) - 2) + "_contained.qs"
METHOD on_init()
window.width = 300
window.height = 200
END
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
END
METHOD on_drop(INT x, INT y, STRING format, STRING text)
PRINTLN "owner drop ", format, " [", text, "]"
END
METHOD on_key_down(INT code, INT modifiers)
system.quit()
END
