// The smallest program: the cost of starting and stopping the engine.
PRINTLN "empty 1"
