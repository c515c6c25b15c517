// Compiling a script onto itself would overwrite the source: refused.
PRINTLN "never runs"
