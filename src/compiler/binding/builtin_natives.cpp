/*
 * Keeps one process-wide set of native functions, replaced by the setter and read by reference.
 */
#include "compiler/binding/builtin_natives.h"

namespace quarix {
namespace {

BuiltinNatives registeredNatives;

}  // namespace

void setBuiltinNatives(const BuiltinNatives& natives) { registeredNatives = natives; }
const BuiltinNatives& builtinNatives() { return registeredNatives; }

}  // namespace quarix
