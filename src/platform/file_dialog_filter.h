#pragma once
// A dialog's file filter as scripts write it: a description line, then a
// line of patterns split by ';', and so on in pairs.

#include <string>
#include <string_view>
#include <vector>

namespace quarix::platform {

struct FileDialogFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*" stands for every file
};

// The pairs in order; a pair without a pattern, and a description left
// without its pattern line, are dropped. Patterns lose surrounding blanks,
// and "*.*" becomes "*": on the desktop it names every file, also those
// without a dot.
std::vector<FileDialogFilter> parseFileDialogFilter(std::string_view text);

}  // namespace quarix::platform
