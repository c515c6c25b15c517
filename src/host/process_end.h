#pragma once
// The end of a normal run. Nothing is left to save when the program has
// finished: the log is written line by line, scripts' files are written
// through at each call, and the channel files are removed here. Exiting
// without the libraries' teardown (the collector, LLVM, the static objects
// of every library) saves several milliseconds of every run.

namespace quarix {

// Flushes the C streams, removes the channel files and ends the process
// with `status`. Under the address sanitizer its leak check runs first.
[[noreturn]] void endProcess(int status);

}  // namespace quarix
