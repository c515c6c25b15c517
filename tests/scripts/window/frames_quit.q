// A script that ends itself: the main loop posts on_tick every frame, runs
// a periodic timer and a tween on the layer's clock, and a quit after the
// tenth frame lets that turn finish before the loop ends.
INSTANCE timer_periodic periodic
END
REAL64 x = 0
INT frames = 0
INT timerRuns = 0
METHOD on_load()
periodic.interval = 20
periodic.start()
x = 100 IN 100 TWEEN uniform
PRINTLN "gc delay ", system.tuning.enable_gc_in_frames
END
METHOD on_timer(timer_periodic t)
timerRuns += 1
END
METHOD on_tick()
frames += 1
IF frames == 10
PRINTLN "ten frames"
system.quit()
END IF
END
METHOD on_quit()
PRINTLN "quit: timer ran ", timerRuns > 0, ", tween ", x > 0, ", gc delay ", system.tuning.enable_gc_in_frames
END
