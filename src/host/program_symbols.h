#pragma once
// A program read back from bitcode is code from a file: it may call only
// what its layer binds (the declared natives, the JIT helpers, the layer's
// globals), never whatever the process happens to export.
namespace llvm {
class Module;
}

namespace quarix {

class Types;

// False, with a log line naming the first symbol refused, when the module
// names something the layer does not bind or carries inline assembly.
bool usesOnlyLayerSymbols(const llvm::Module& module, const Types& layer);

}  // namespace quarix
