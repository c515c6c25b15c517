#pragma once
// Natives run inside compiled code, which has no handler of its own: an
// allocation that fails in a native would end the process. Each bound
// native runs through a guard that logs the failure and gives the result
// type's zero (null, 0, false) instead.
#include <atomic>
#include <new>
#include <type_traits>

#include "compiler/binding/declarations.h"

namespace quarix {

// Logs that the native bound as `name` ran out of memory (null: one bound
// without a name, such as a record callback).
void reportNativeOutOfMemory(const char* name);

// A C variadic native cannot be forwarded: it runs unguarded.
template <auto Function, typename F = decltype(Function)>
struct GuardedNative {
  static void* address() { return nativeAddress(Function); }
  static void name(const char*) {}
};

template <auto Function, typename R, typename... A>
struct GuardedNative<Function, R (*)(A...)> {
  static R call(A... arguments) noexcept {
    try {
      return Function(arguments...);
    } catch (const std::bad_alloc&) {
      reportNativeOutOfMemory(boundName.load(std::memory_order_relaxed));
      if constexpr (!std::is_void_v<R>) return R{};
    }
  }
  static void* address() { return nativeAddress(&call); }
  // Keeps the first name the native is bound under (an alias keeps it). The
  // binder takes names only as literals, so the text outlives every call;
  // keeping it here spares a table of a thousand copies made at every start.
  static void name(const char* text) {
    const char* none = nullptr;
    boundName.compare_exchange_strong(none, text, std::memory_order_relaxed);
  }

private:
  static inline std::atomic<const char*> boundName{nullptr};
};

}  // namespace quarix
