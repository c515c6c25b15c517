#pragma once
// Text natives that have no implementation on this platform: they answer
// null or false (encrypt and decrypt say so in the log).

#include "script/script_string.h"

namespace quarix {

// Not available on this platform.
ScriptString* quoteNative(const ScriptString* text);
ScriptString* unquoteNative(const ScriptString* text);
ScriptString* eregReplace(const ScriptString* text, const ScriptString* pattern, const ScriptString* with, bool exact);
bool eregNative(const ScriptString* text, const ScriptString* pattern);
ScriptString* encryptNative(const ScriptString* text, const ScriptString* key);
ScriptString* decryptNative(const ScriptString* text, const ScriptString* key);

}  // namespace quarix
