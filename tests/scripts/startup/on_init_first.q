METHOD on_init()
  PRINTLN "init runs first"
END
PRINTLN "main runs second"
