#pragma once
// Runs a compiled entry function (no parameters, result discarded) under
// the guard that keeps C++ exceptions from leaving it.

namespace quarix {

// Nothing for a null address; the name is what the log line gives.
void runEntryGuarded(void* address, const char* name);

}  // namespace quarix
