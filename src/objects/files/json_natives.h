#pragma once
// json(text): a JSON document as one flat map of var, every scalar under
// the string key that spells its path ("a.b[2].c"; the root's path is "").

#include "objects/core/map_support.h"
#include "script/script_string.h"

namespace quarix {

// The deepest nesting the parser accepts; deeper documents fail to parse.
inline constexpr int kJsonNestingLimit = 1000;

MapHandle* jsonNative(const ScriptString* text);

}  // namespace quarix
