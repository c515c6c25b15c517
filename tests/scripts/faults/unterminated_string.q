PRINTLN "first"
PRINTLN "a string that never ends
