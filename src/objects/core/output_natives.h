#pragma once
// The natives that write to the log: print, println, debug, source lines,
// flushing, the debugger break and the profiling counters.

#include <cstdint>
#include <string>

#include "script/script_string.h"

namespace quarix {

// Logging.
void sourceLine(const char* file, int32_t line);  // "source": "%s:%d" at level 17
void printString(const ScriptString* text);       // "print"(string)
void printList(int32_t count, ...);               // "print"(string, ...)
void printLine(int32_t count, ...);               // "println"(string, ...)
void debugString(const ScriptString* text);       // "debug"
void flushAll();                                  // "flushall"
// Stops in a debugger when one traces the process; otherwise only logs.
void debugBreak();

// Profiling: counter readings on a stack, seconds and calls per label.
void profileEnter(const char* label);
void profileLeave(const char* label);
struct ProfileRecord {
  float seconds = 0;
  int32_t calls = 0;
};
// The record of a label; a zero record when the label was never left.
ProfileRecord profileRecord(const std::string& label);

}  // namespace quarix
