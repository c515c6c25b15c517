#pragma once
// A shared library loaded at run time, for optional system facilities the
// engine uses when they are there and goes without when they are not. A
// library stays loaded for the life of the process: the entry points taken
// from it are kept in tables that never go away.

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

}  // namespace quarix::platform
