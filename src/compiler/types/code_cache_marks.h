#pragma once
// What the JIT's compiled-code cache reads off a module before anything else.

#include <llvm/IR/Module.h>

namespace quarix {

// Keeps the module's machine code out of the cache: its code holds this
// process's addresses (the call stubs of the invoke paths), and it runs once.
void markUncached(llvm::Module& module);
bool isUncached(const llvm::Module& module);

// Test hook: when the variable QUARIX_PART_DUMP names a file, the text of
// each part the JIT compiles (unless marked uncached) is appended to it
// before optimisation, exactly what the cache's key is made from. Two
// processes compiling one program must write the same text.
void dumpPartIfAsked(const llvm::Module& part);

}  // namespace quarix
