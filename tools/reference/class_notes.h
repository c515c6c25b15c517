#pragma once
// The table of class notes beside the reference writer: for every page of
// the reference, the subsystem it is listed under and a one-line
// description. Each line reads
//   name | subsystem | description
// and blank lines and lines starting with "#" are skipped.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

struct ClassNote {
  std::string subsystem;
  std::string description;
  int line = 0;  // where the table gives it
};

struct ClassNotes {
  std::map<std::string, ClassNote> byName;
  // The subsystems in the order the table first names them: the index lists
  // them so.
  std::vector<std::string> subsystems;
};

// Reads the table; a malformed line or a name given twice adds an error
// naming its line, and the line is left out.
ClassNotes readClassNotes(std::string_view text, std::vector<std::string>& errors);

}  // namespace quarix
