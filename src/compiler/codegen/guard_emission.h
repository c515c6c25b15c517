#pragma once
// The out-of-line call that guarded code makes when its test fails (see
// spare_slot.h), declared in the module being built.
#include <llvm/IR/Module.h>

namespace quarix {

inline constexpr const char* kSpareSlotSymbol = "quarix_spare_slot";

llvm::FunctionCallee spareSlotCallee(llvm::Module& module);

}  // namespace quarix
