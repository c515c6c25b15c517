// Drags from another program into the window. The scripts choose the
// format: the topmost object under the point with "drop_format_supported"
// decides, else the layer's own function; the caption comes from
// "drop_text" the same way. A text dropped beside the bin reaches the
// layer; a file list dropped on the bin reaches the bin (paths decoded)
// and then the layer; a text over the bin is refused by the bin even though
// the layer would take it, and no drag event follows.
// The callbacks run while the window reads the drag, the handlers later:
// the callbacks note what they were asked and the handlers print it.
STRING asked = ""
DEFINE visobj_2d Bin
METHOD drop_format_supported(STRING format, STRING text) RETURNS INT
asked = asked + " bin:" + format
IF format == "Files"
RETURN 1
END IF
RETURN 0
END
METHOD drop_text(STRING format) RETURNS STRING
asked = asked + " bin-caption:" + format
RETURN "Move to " + .nameof()
END
METHOD on_drop(INT x, INT y, STRING format, STRING text)
PRINTLN "bin drop ", x, " ", y, " ", format, " [", text, "]"
END
END
INSTANCE Bin bin
END
bin.x = 150
bin.y = 50
bin.width = 100
bin.height = 100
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
METHOD drop_format_supported(STRING format, STRING text) RETURNS INT
asked = asked + " layer:" + format + "[" + text + "]"
IF format == "Unicode Text"
RETURN 1
END IF
RETURN 0
END
METHOD drop_text(STRING format) RETURNS STRING
asked = asked + " layer-caption:" + format
RETURN "Paste " + format
END
METHOD on_drag_enter(INT x, INT y, INT b)
PRINTLN "enter ", x, " ", y
END
METHOD on_drag_leave()
PRINTLN "leave"
END
METHOD on_drop(INT x, INT y, STRING format, STRING text)
PRINTLN "drop ", x, " ", y, " ", format, " [", text, "] asked", asked
asked = ""
END
METHOD on_key_down(INT code, INT modifiers)
PRINTLN "asked", asked
system.quit()
END
