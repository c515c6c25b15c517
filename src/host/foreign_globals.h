#pragma once
// Code compiled into a new module (an evaluation) may refer to functions and
// globals of a module the JIT already holds. Before the new module is handed
// over, each such reference becomes a declaration of the same name in it;
// private constants (string literals) are copied.

namespace llvm {
class Module;
}

namespace quarix {

// False (with a log line) when a reference cannot be bound by name.
bool bindForeignGlobals(llvm::Module& module);

}  // namespace quarix
