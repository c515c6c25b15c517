#pragma once
// A script that recurses without end runs the process out of stack; the
// fault that follows must not end it silently. The guard catches the fault
// on a stack of its own, logs one fatal line and exits with a failure.
#include <string>

namespace quarix {

// For the calling (main) thread; `script` names the program in the line.
void installFaultGuard(const std::string& script);

}  // namespace quarix
