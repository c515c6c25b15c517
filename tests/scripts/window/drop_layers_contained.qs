// The layer drop_layers.q loads: it takes file lists and nothing else.
METHOD drop_format_supported(STRING format, STRING text) RETURNS INT
IF format == "Files"
RETURN 1
END IF
RETURN 0
END
METHOD on_drop(INT x, INT y, STRING format, STRING text)
PRINTLN "inner drop ", format, " [", text, "]"
END
