#include "renderers/opengl/glew_entries.h"

#include <cstdio>
#include <unistd.h>

#include "platform/dynamic_library.h"

namespace quarix {

void* glewSymbol(const char* name) {
  static const platform::DynamicLibrary glew("libGLEW.so.2.2");
  void* address = glew.symbol(name);
  if (address != nullptr) return address;
  std::fprintf(stderr, "GLEW's '%s' cannot be loaded (libGLEW.so.2.2 %s)\n", name,
               glew.loaded() ? "lacks it" : "is missing");
  std::fflush(stderr);
  _exit(127);
}

}  // namespace quarix
