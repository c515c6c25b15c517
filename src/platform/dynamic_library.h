#pragma once
// A shared library loaded at run time, for optional system facilities the
// engine uses when they are there and goes without when they are not. A
// library stays loaded for the life of the process: the entry points taken
// from it are kept in tables that never go away.

#include <mutex>
#include <string>

namespace quarix::platform {

class DynamicLibrary {
public:
  // Loads the library of that file name; not loaded() when it is missing.
  explicit DynamicLibrary(const char* fileName);

  bool loaded() const { return handle_ != nullptr; }
  // The entry point of that name, or null (also when not loaded).
  void* symbol(const char* name) const;

  // Stores the entry point of that name in slot; false (slot null) when it
  // is missing, so a table of entry points fills with one && chain.
  template <typename F>
  bool bind(const char* name, F* slot) const {
    *slot = reinterpret_cast<F>(symbol(name));
    return *slot != nullptr;
  }

private:
  void* handle_ = nullptr;
};

// The process-wide table of one library's entry points, filled on first
// use: bind fills it from the loaded library and answers whether all that is
// needed was there, which the table keeps in its `loaded` member (false when
// the library is missing). Each call site has a table of its own.
template <typename Table, typename Bind>
const Table& bindOnce(const char* fileName, Bind bind) {
  static Table table;
  static std::once_flag once;
  std::call_once(once, [&] {
    const DynamicLibrary library(fileName);
    if (library.loaded()) table.loaded = bind(library, table);
  });
  return table;
}

}  // namespace quarix::platform
