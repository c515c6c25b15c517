#pragma once
// The class-definition functions of class "object" with its natives, of the
// object-tree globals and of the collector natives. Each registers under its
// position of the registration order (kDeclarerOrder).

#include "compiler/types/builtin_natives.h"

namespace quarix {

class Types;
struct TypeDescriptor;

TypeDescriptor* declareObjectClass(Types& types);       // "object"
TypeDescriptor* declareObjectFunctions(Types& types);   // "globals:object_tree"
TypeDescriptor* declareGcRuntime(Types& types);         // "globals:collector"

// Sets the collector entries ("gcroot", "gcmalloc", "gcfree") of the
// natives that the compiler's built-in declarations bind.
void addCollectorNatives(BuiltinNatives& natives);

}  // namespace quarix
