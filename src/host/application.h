#pragma once
// The run of the start script: the main layer, with or without a window.

namespace quarix {

// Loads and runs the context's start script; ends the process with exit
// status -1 when it does not load. Returns after the run.
void runApplication();

}  // namespace quarix
