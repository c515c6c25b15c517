PRINTLN "before the comment"
/* a comment that never ends
PRINTLN "inside the comment"
