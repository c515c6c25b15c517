#pragma once
// The script reference as a folder of Markdown pages: an index of the
// classes grouped by subsystem, one page per class a script can reach (its
// base classes, constants, members, fields, methods and events), the
// engine's own classes reached through the global objects or as bases,
// the value types, and a page of the events the engine posts. Free of
// anything that depends on the build or the run.

#include <map>
#include <string>
#include <vector>

#include "class_notes.h"

namespace quarix {

struct ReferencePages {
  std::map<std::string, std::string> files;  // file name -> contents
  // A page without a note, or a note naming no page: the pages are not
  // complete while there is one.
  std::vector<std::string> errors;
};

ReferencePages scriptReference(const ClassNotes& notes);

}  // namespace quarix
