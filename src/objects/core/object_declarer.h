#pragma once
// The class-definition functions of class "object" with its natives, of the
// object-tree globals and of the collector natives. Each registers under its
// position of the registration order (kDeclarerOrder).

#include "compiler/binding/builtin_natives.h"

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareObjectClass(Declarations& types);       // "object"
TypeDescriptor* declareObjectFunctions(Declarations& types);   // "globals:object_tree"
TypeDescriptor* declareGcRuntime(Declarations& types);         // "globals:collector"

// Sets the collector entries ("gcroot", "gcmalloc", "gcfree") of the
// natives that the compiler's built-in declarations bind.
void addCollectorNatives(BuiltinNatives& natives);

}  // namespace quarix
