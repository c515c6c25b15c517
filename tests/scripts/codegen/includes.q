// INCLUDE reads a file every time; INCLUDE_ONCE reads a name once per
// layer. The files sit beside this script.
INT reads = 0
INCLUDE "includes_counted.inc"
INCLUDE "includes_counted.inc"
INCLUDE_ONCE "includes_once.inc"
INCLUDE_ONCE "includes_once.inc"
INCLUDE_ONCE "includes_counted.inc"
INCLUDE "includes_missing.inc"
PRINTLN "counted file read ", reads, " times"
PRINTLN "a function from an included file: ", helper(2)
PRINTLN "a global from an included file: ", fromOnce
INCLUDE "includes_nested.inc"
PRINTLN "end"
