// PROGRAM holds the engine's arguments, the program path first.
PRINTLN length(program.args)
PRINTLN program.args[1]
PRINTLN program.args[3]
