// The program layer_input.q loads: one object that reports its clicks.
DEFINE visobj_2d Knob
METHOD on_mouse_click(INT x, INT y, INT b)
PRINTLN "contained click ", .nameof(), " at ", x, " ", y
END
END
INSTANCE Knob knob
END
knob.x = 40
knob.y = 40
knob.width = 50
knob.height = 50
