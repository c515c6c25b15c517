#pragma once
// What every layer's compiler and natives need before the first program
// loads: the built-in natives the code generator calls by address (maps,
// the collector) and the runtime's hooks into the layers (SYSTEM's among
// them).

namespace quarix {

// Once per process, after the collector and the context exist.
void installBuiltinNatives();

}  // namespace quarix
