// A relative log path names the folder the engine started in, not the
// script's.
PRINTLN "logged where asked"
