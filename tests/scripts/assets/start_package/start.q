// Lies beside the package: the package's own start.q runs instead.
PRINTLN "the start.q on disk ran"
