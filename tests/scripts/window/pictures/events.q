// Loading: a deferred picture keeps no size until its first draw, an
// asynchronous one is posted "on_load" once when first drawn, and a missing
// file draws nothing, posts nothing and is logged once.
DEFINE image Watched
PROPERTY INT loads = 0
METHOD on_load()
.loads += 1
PRINTLN "on_load ", .nameof(), " state ", .state, " native ", .native_width, "x", .native_height
END
END
INSTANCE Watched deferred
END
INSTANCE Watched later
END
INSTANCE Watched missing
END
deferred.defer_loading = 1
deferred.filename = "quadrants.png"
PRINTLN "deferred: native ", deferred.native_width, "x", deferred.native_height, " state ", deferred.state, " defer ", deferred.defer_loading
later.async_loading = 1
later.filename = "halves.png"
missing.filename = "no_such_picture.png"
PRINTLN "missing: native ", missing.native_width, "x", missing.native_height, " state ", missing.state
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 20
PRINTLN "deferred: ", deferred.width, "x", deferred.height, " state ", deferred.state, " defer ", deferred.defer_loading, " loads ", deferred.loads
PRINTLN "later: ", later.width, "x", later.height, " state ", later.state, " async ", later.async, " loads ", later.loads
PRINTLN "missing: state ", missing.state, " loads ", missing.loads
system.quit()
END IF
END
