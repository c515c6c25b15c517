#pragma once
// GLEW's entry-point variables and extension flags, read through a pointer
// looked up once per name instead of linked: the engine binary then loads
// GLEW (and GL with it) only when a window is made. gl_api.h puts these in
// place of GLEW's own accessors; nothing else needs to include this.

#include <cstddef>

namespace quarix {

// A GLEW variable's name as a template argument: one slot per name.
template <size_t N>
struct GlewName {
  constexpr GlewName(const char (&name)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = name[i];
  }
  char text[N];
};

// The address of GLEW's variable of that name. A missing GLEW ends the
// process with a line naming it, as the dynamic loader did before.
void* glewSymbol(const char* name);

template <GlewName kName, typename T>
T* glewVariable() {
  static T* const slot = static_cast<T*>(glewSymbol(kName.text));
  return slot;
}

}  // namespace quarix

#define GLEW_GET_FUN(x) (*::quarix::glewVariable<#x, decltype(x)>())
#define GLEW_GET_VAR(x) (*::quarix::glewVariable<#x, decltype(x)>())
#define GLXEW_GET_FUN(x) GLEW_GET_FUN(x)
#define GLXEW_GET_VAR(x) GLEW_GET_VAR(x)
