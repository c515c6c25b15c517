// animation and animation_mixer: an animation loads the motion its file
// name gives (through the motion cache) and reports its length in frames;
// a file that cannot be read leaves it without a motion. A mixer's slots
// and amounts mark it dirty; the length of its own motion is known once a
// model that plays it has updated it.
INSTANCE animation walk
END
PRINTLN "before loading: ", walk.length()
walk.filename = "animation_walk.htr"
PRINTLN "walk: ", walk.length()
walk.filename = "animation_broken.htr"
PRINTLN "broken: ", walk.length()
walk.filename = "animation_missing.htr"
PRINTLN "missing: ", walk.length()
walk.filename = "animation_walk.htr"
PRINTLN "again: ", walk.length()

INSTANCE animation_mixer mix
END
PRINTLN "mixer: ", mix.length(), " ", mix.amount0, " ", mix.dirty
mix.animation0 = walk
PRINTLN "a slot makes it dirty: ", mix.dirty
mix.dirty = 0
mix.amount2 = 0.5
PRINTLN "so does an amount: ", mix.dirty, " ", mix.amount2
mix.amount2 = 0.25
PRINTLN "and stays so: ", mix.dirty
