// A program whose compile logs a warning: it is never kept, so the warning
// is printed on every run.
METHOD early() RETURNS INT
RETURN 1
PRINTLN "never printed"
END
PRINTLN "early gives ", early()
