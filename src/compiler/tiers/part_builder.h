#pragma once
// Modules made of some definitions of another module: the definitions
// themselves, and a declaration for each global they refer to, made when
// the reference is first met. A part built this way costs what its own code
// costs, not what the whole unit holds (a program's unit declares every
// native of the runtime library, and most parts use a handful).
//
// The result depends only on the definitions given and their order, so two
// processes building the same part get the same module.

#include <memory>
#include <vector>

#include <llvm/IR/Function.h>
#include <llvm/IR/GlobalValue.h>
#include <llvm/IR/Module.h>

namespace quarix {

// A new module with copies of `definitions` (functions, variables and
// aliases of `source`, each a definition), in the order given. `source` is
// only read.
std::unique_ptr<llvm::Module> copyDefinitions(const llvm::Module& source,
                                              const std::vector<const llvm::GlobalValue*>& definitions);

// Moves the bodies of `functions` (definitions of `source` with external
// names) into a new module, in the order given. `source` keeps a
// declaration of each in its place, and every use there now calls that
// declaration.
std::unique_ptr<llvm::Module> moveFunctions(llvm::Module& source, const std::vector<llvm::Function*>& functions);

}  // namespace quarix
