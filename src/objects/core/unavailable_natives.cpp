/*
 * Fixed answers that ignore their arguments, so scripts that call these functions still run.
 */
#include "objects/core/unavailable_natives.h"

#include "support/log.h"

namespace quarix {

ScriptString* quoteNative(const ScriptString*) { return nullptr; }
ScriptString* unquoteNative(const ScriptString*) { return nullptr; }
ScriptString* eregReplace(const ScriptString*, const ScriptString*, const ScriptString*, bool) { return nullptr; }
bool eregNative(const ScriptString*, const ScriptString*) { return false; }

// Warns on each call and gives null instead of the input, so a caller cannot take plain text for
// an encrypted result.
ScriptString* encryptNative(const ScriptString*, const ScriptString*) {
  logPrintf(kLogWarning, "encrypt is not available.");
  return nullptr;
}

ScriptString* decryptNative(const ScriptString*, const ScriptString*) {
  logPrintf(kLogWarning, "decrypt is not available.");
  return nullptr;
}

}  // namespace quarix
