#pragma once
// The class-definition functions of the runtime library: the global natives
// and constants of the primitive types, class "object" with its natives, the
// object-tree globals and the collector natives. Each registers under its
// position of the registration order (kDeclarerOrder).

#include <cstddef>

#include "compiler/types/builtin_natives.h"

namespace quarix {

class Types;
struct TypeDescriptor;

TypeDescriptor* declareRuntimeSupport(Types& types);    // "globals:runtime"
TypeDescriptor* declareObjectClass(Types& types);       // "object"
TypeDescriptor* declareObjectFunctions(Types& types);   // "globals:object_tree"
TypeDescriptor* declareGcRuntime(Types& types);         // "globals:collector"

// The number of native declarations declareRuntimeSupport makes, and the
// number its last run made.
inline constexpr size_t kRuntimeNativeCount = 229;
size_t lastRuntimeNativeCount();

// Sets the collector entries ("gcroot", "gcmalloc", "gcfree") of the
// natives that the compiler's built-in declarations bind.
void addCollectorNatives(BuiltinNatives& natives);

}  // namespace quarix
