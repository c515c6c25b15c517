#include "renderers/opengl/glew_entries.h"

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

#include "platform/dynamic_library.h"

namespace quarix {

void* glewSymbol(const char* name) {
  // A program linked against GLEW that names one of its variables directly
  // has its own copy of that variable, and GLEW itself uses the copy: the
  // process-wide lookup finds the copy first. The engine binary loads GLEW
  // on its own and privately, so the library's lookup finds it there.
  if (void* global = dlsym(RTLD_DEFAULT, name)) return global;
  static const platform::DynamicLibrary glew("libGLEW.so.2.2");
  void* address = glew.symbol(name);
  if (address != nullptr) return address;
  std::fprintf(stderr, "GLEW's '%s' cannot be loaded (libGLEW.so.2.2 %s)\n", name,
               glew.loaded() ? "lacks it" : "is missing");
  std::fflush(stderr);
  _exit(127);
}

}  // namespace quarix
