#pragma once
// Natives run inside compiled code, which has no handler of its own: an
// allocation that fails in a native would end the process. Each bound
// native runs through a guard that logs the failure and gives the result
// type's zero (null, 0, false) instead.
#include <new>
#include <type_traits>

#include "compiler/binding/declarations.h"

namespace quarix {

// The name a native was bound under, for the guard's log line.
void nameNative(void* native, const char* name);
// Logs that the native ran out of memory.
void reportNativeOutOfMemory(void* native);

// A C variadic native cannot be forwarded: it runs unguarded.
template <auto Function, typename F = decltype(Function)>
struct GuardedNative {
  static void* address() { return nativeAddress(Function); }
};

template <auto Function, typename R, typename... A>
struct GuardedNative<Function, R (*)(A...)> {
  static R call(A... arguments) noexcept {
    try {
      return Function(arguments...);
    } catch (const std::bad_alloc&) {
      reportNativeOutOfMemory(nativeAddress(Function));
      if constexpr (!std::is_void_v<R>) return R{};
    }
  }
  static void* address() { return nativeAddress(&call); }
};

}  // namespace quarix
