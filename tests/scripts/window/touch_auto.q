// With "touch" left at "auto" on a machine without a digitiser, a vendor
// library or a device, no touch source exists and "_touch_none" stays set.
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 2
PRINTLN "none ", _touch_none, " tuio ", _touch_tuio, " windows_7 ", _touch_windows_7
system.quit()
END IF
END
