#pragma once
// Entries into a function at the head of one of its outermost loops, for
// code that is already running a cheap version of the function: the
// optimised copy is entered where the running loop stands, with the values
// live there passed as arguments, and returns what the function returns.
// Both sides work from the same IR (the cheap version before it is
// instrumented, the optimised one parsed from a copy of it), so they agree
// on the headers and on the order of the values by walking it the same way.

#include <string>
#include <vector>

#include <llvm/IR/BasicBlock.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/Value.h>

namespace quarix {

// False for functions whose frame cannot be left mid-way this way (they
// call something that returns twice, have exception pads or jumps to
// computed addresses, or take variable arguments).
bool canEnterLoops(const llvm::Function& function);

// The heads of the function's outermost loops, in block order.
std::vector<llvm::BasicBlock*> outermostLoopHeads(llvm::Function& function);
// All loop heads, inner ones included, in block order.
std::vector<llvm::BasicBlock*> allLoopHeads(llvm::Function& function);

// The values an entry at `head` needs, in the order the entry takes them:
// the head's phis, then every argument or instruction from outside the
// blocks reachable from `head` that those blocks use.
std::vector<llvm::Value*> loopEntryValues(llvm::Function& function, llvm::BasicBlock* head);

// The position of a block in its function, and the block at a position.
unsigned blockIndex(const llvm::BasicBlock* block);
llvm::BasicBlock* blockAt(llvm::Function& function, unsigned index);

// A new function `name` in the function's module that runs the function
// from `head` on, taking loopEntryValues(function, head) in order. Null
// when the result does not verify (then nothing is added).
llvm::Function* makeLoopEntry(llvm::Function& function, llvm::BasicBlock* head, const std::string& name);

}  // namespace quarix
