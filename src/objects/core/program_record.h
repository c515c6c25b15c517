#pragma once
// The PROGRAM record: the running program's executable path, working
// directory and command-line arguments. Each layer owns one.

#include <string>
#include <vector>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

struct MapHandle;

struct ProgramRecord {
  ObjectHeaderLayout header;
  ScriptString* exe;                // "exe", '/' separators
  ScriptString* workingDirectory;   // "working_directory", '/' separators
  MapHandle* args;                  // "args": every argument, keys 0 .. n-1
  MapHandle* manifest;              // "manifest": left null
};

// The class constructor ("C1"): the four members zero; the destructor does
// nothing.
void programInit(ProgramRecord* program);
void programDestroy(ProgramRecord* program);
// A layer's record on the uncollectable heap: header (no name, the layer,
// class PROGRAM) and zero members.
ProgramRecord* newProgramRecord(void* layer);
// Fills the record from the start-up facts, just before "on_init" runs.
void fillProgramRecord(ProgramRecord* program, const std::vector<std::u16string>& arguments,
                       const std::u16string& workingDirectory);

}  // namespace quarix
