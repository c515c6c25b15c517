#pragma once
// The engine's start-up: from the command line to the run of the start
// script and back. Returns the process's exit status.

namespace quarix {

int runEngine(int argc, char** argv);

}  // namespace quarix
