/*
 * Opens a shared library and looks up its symbols; a failed open or a null name gives null.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace quarix::platform {

DynamicLibrary::DynamicLibrary(const char* fileName)
    : handle_(fileName ? dlopen(fileName, RTLD_NOW | RTLD_LOCAL) : nullptr) {}

void* DynamicLibrary::symbol(const char* name) const { return handle_ && name ? dlsym(handle_, name) : nullptr; }

}  // namespace quarix::platform
