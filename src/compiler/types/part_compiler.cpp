/*
 * Turns a part into an object with one of two compilers, each bound to a target machine of its
 * own. The choice rests on the part's control flow, its direct calls and its tier mark. Only the
 * machine given to the constructor exists at first; a missing full one is made under a lock when
 * it is first needed.
 */
#include "compiler/types/part_compiler.h"

#include "compiler/types/tiered_functions.h"

#include <vector>

#include <llvm/ADT/SmallPtrSet.h>
#include <llvm/IR/CFG.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Module.h>

namespace quarix {
namespace {

// A depth-first walk of the blocks: an edge back to a block still on the
// walk's path closes a loop.
bool blocksLoop(const llvm::Function& function) {
  if (function.isDeclaration()) return false;
  // Two sets, because meeting a block again is not yet a loop: with A to B and C, and both to D, D
  // is seen twice but has left the path by then. An edge from D to A finds A still on the path.
  llvm::SmallPtrSet<const llvm::BasicBlock*, 32> seen;
  llvm::SmallPtrSet<const llvm::BasicBlock*, 32> onPath;
  struct Step {
    const llvm::BasicBlock* block;
    llvm::const_succ_iterator next;
  };
  std::vector<Step> path;
  const llvm::BasicBlock* entry = &function.getEntryBlock();
  seen.insert(entry);
  onPath.insert(entry);
  path.push_back({entry, llvm::succ_begin(entry)});
  while (!path.empty()) {
    Step& step = path.back();
    if (step.next == llvm::succ_end(step.block)) {
      onPath.erase(step.block);
      path.pop_back();
      continue;
    }
    // Advanced before the push below, which may move the vector's elements and leave `step`
    // dangling.
    const llvm::BasicBlock* successor = *step.next++;
    if (onPath.count(successor) != 0) return true;
    if (seen.insert(successor).second) {
      onPath.insert(successor);
      path.push_back({successor, llvm::succ_begin(successor)});
    }
  }
  return false;
}

// Finds direct calls only: f calling g calling f does not count, nor does a call through a
// pointer.
bool callsItself(const llvm::Function& function) {
  for (const llvm::Instruction& instruction : llvm::instructions(function)) {
    const auto* call = llvm::dyn_cast<llvm::CallBase>(&instruction);
    if (call != nullptr && call->getCalledFunction() == &function) return true;
  }
  return false;
}

}  // namespace

PartCompiler::PartCompiler(llvm::orc::JITTargetMachineBuilder builder, std::unique_ptr<llvm::TargetMachine> first,
                           bool fastSelection)
    : IRCompiler(llvm::orc::irManglingOptionsFromTargetOptions(first->Options)), builder_(std::move(builder)) {
  if (fastSelection) {
    fastMachine_ = std::move(first);
    fast_ = std::make_unique<llvm::orc::SimpleCompiler>(*fastMachine_);
  } else {
    fullMachine_ = std::move(first);
    full_ = std::make_unique<llvm::orc::SimpleCompiler>(*fullMachine_);
  }
}

llvm::Expected<llvm::orc::SimpleCompiler*> PartCompiler::fullCompiler() {
  // Parts compiled on several threads may ask at once. If making the machine fails, `full_` stays
  // null and the next call tries again; once made it is never replaced, so the returned pointer
  // stays good as long as this object.
  std::lock_guard hold(making_);
  if (full_ == nullptr) {
    builder_.getOptions().EnableFastISel = false;
    builder_.setCodeGenOptLevel(llvm::CodeGenOptLevel::Default);
    auto made = builder_.createTargetMachine();
    if (!made) return made.takeError();
    fullMachine_ = std::move(*made);
    full_ = std::make_unique<llvm::orc::SimpleCompiler>(*fullMachine_);
  }
  return full_.get();
}

bool PartCompiler::hasLoop(const llvm::Function& function) { return blocksLoop(function); }

bool PartCompiler::loops(const llvm::Module& part) {
  for (const llvm::Function& function : part) {
    if (function.isDeclaration()) continue;
    if (blocksLoop(function) || callsItself(function)) return true;
  }
  return false;
}

llvm::Expected<std::unique_ptr<llvm::MemoryBuffer>> PartCompiler::operator()(llvm::Module& part) {
  // Without a fast compiler the part is not searched for loops at all.
  if (fast_ != nullptr && (!loops(part) || isCheapTier(part))) return (*fast_)(part);
  auto full = fullCompiler();
  if (!full) return full.takeError();
  return (**full)(part);
}

}  // namespace quarix
