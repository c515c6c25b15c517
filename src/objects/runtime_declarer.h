#pragma once
// The class-definition function of the runtime library's global natives and
// the constants of the primitive types ("globals:runtime"), which spans every
// family of the library.

#include <cstddef>

#include "objects/core/object_declarer.h"

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareRuntimeSupport(Declarations& types);    // "globals:runtime"

// The number of native declarations declareRuntimeSupport makes, and the
// number its last run made.
inline constexpr size_t kRuntimeNativeCount = 230;
size_t lastRuntimeNativeCount();

}  // namespace quarix
