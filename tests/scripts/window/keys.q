// Keys as scripts hear them: letters by their lower-case code whatever the
// shift state, shifted characters as key presses, Return, the arrows and
// the keypad with and without Num Lock, with the modifier bits of each.
METHOD on_load()
PRINTLN "ready"
END
METHOD on_key_down(INT key, INT modifiers)
PRINTLN "down ", key, " ", modifiers
END
METHOD on_key_up(INT key, INT modifiers)
PRINTLN "up ", key, " ", modifiers
IF key == 27
system.quit()
END IF
END
METHOD on_key_press(INT character, INT modifiers)
PRINTLN "press ", character, " ", modifiers
END
