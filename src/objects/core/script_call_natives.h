#pragma once
// Natives that run script code: eval of a text in the running layer, and
// raise of a method by name on an object.

#include <cstdint>

#include "script/script_string.h"
#include "script/var.h"

namespace quarix {

int32_t evalNative(const ScriptString* text);

// raise(method, target, ...): the count of values (the method included),
// the method name, then var values. Always null.
VAR* raiseNative(int32_t count, const char* method, ...);

}  // namespace quarix
