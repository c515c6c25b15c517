#pragma once
// A small function that calls itself gets one level of its own body in
// place of each of those calls: half the calls for the same work, and the
// optimiser sees two levels of the recursion at once (it merges a call
// repeated with the same arguments when the function only computes).
// Runs on a part before its optimisation.

#include <llvm/IR/Module.h>

namespace quarix {

// Inlines one copy of each small self-calling function, among those for
// which `wanted` is true, into its own calls. Larger functions and calls
// that cannot be inlined are left as they are.
void inlineRecursionOnce(llvm::Module& part, bool (*wanted)(const llvm::Function&));

}  // namespace quarix
