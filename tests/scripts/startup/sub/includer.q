// The start script is run from its own folder: the sibling is found by its bare name.
INCLUDE "sibling.inc"
PRINTLN "back in the includer"
