// Run with no script named: the engine takes start.q of the folder it starts in.
PRINTLN "start.q of the current folder"
