// Conditional sections: #IF chooses one branch by a constant while
// compiling; #DEFINE, #UNDEF and #UNDEFINE keep a table of macros.
#DEFINE LEVEL 1
#DEFINE LEVEL = 2
#IF LEVEL == 2
PRINTLN "the newest definition: 2"
#END
#UNDEF LEVEL
#IF LEVEL == 1
PRINTLN "hidden again: 1"
#ELSE
PRINTLN "wrong"
#END
#UNDEFINE LEVEL
#IF LEVEL
PRINTLN "wrong: LEVEL is gone"
#ELSEIF nowhere
PRINTLN "wrong: a name found nowhere is 0"
#ELSE IF 1 + 1 == 2
PRINTLN "else-if chain"
#ELSE
PRINTLN "wrong"
#END IF
#UNDEF NEVER
#DEFINE DEBUG
PRINTLN "a bare definition: ", DEBUG, " ", typeof(DEBUG)
#DEFINE NAME "text"
PRINTLN "a text: ", NAME
// A branch not chosen is not compiled: it may name what does not exist.
#IF 0
PRINTLN undefined_function(1)
INT inside = 1
#ELSE
INT declared = 5
#END
PRINTLN "declared in the chosen branch: ", declared
// A condition that is no constant compiles neither branch.
INT v = 3
#IF v
PRINTLN "wrong: v is not constant"
#ELSE
PRINTLN "wrong: neither branch"
#END
// A variable of the same name hides the macro from then on.
INT DEBUG = 9
PRINTLN "variable over macro: ", DEBUG
#DEFINE FEATURE 1
METHOD inMethod() RETURNS STRING
#IF FEATURE
RETURN "a section in a method"
#END
RETURN "wrong"
END
PRINTLN inMethod()
