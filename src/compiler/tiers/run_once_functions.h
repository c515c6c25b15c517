#pragma once
// The functions of a part whose code loops that do not take part in any of
// its loops: they neither loop nor call themselves, and no function that
// does can reach them. A call of one runs its body once (a program's
// top-level code, the methods it calls on its way to the loops), so the
// time it would save at O2 is far less than O2 and full instruction
// selection cost: in a program of thousands of lines that all runs, most
// of the code is of this kind.

#include <memory>
#include <vector>

#include <llvm/IR/Function.h>
#include <llvm/IR/Module.h>

namespace quarix {

// Among the defined functions for which `wanted` is true, those outside
// every loop of the part. A function whose address is taken counts as
// reachable from every function that makes a call through a pointer.
std::vector<llvm::Function*> functionsRunOnce(llvm::Module& part, bool (*wanted)(const llvm::Function&));

// For a part that loops: the run-once functions' definitions, moved into a
// module of their own (the part keeps declarations of them; everything
// else stays in the part and is declared there). Null when the part does
// not loop or every function takes part in a loop. The two are compiled
// apart, the part at O2 with full selection, the module taken out as a part
// that does not loop is.
// Each function moved is marked as run once (see runsOnce).
std::unique_ptr<llvm::Module> takeRunOnceFunctions(llvm::Module& part);

// True for a function takeRunOnceFunctions moved out of its part.
bool runsOnce(const llvm::Function& function);

}  // namespace quarix
