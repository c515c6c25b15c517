/*
 * Picks one of two target machines for an LLVM module and has it emit the object code. A module
 * passed to the call operator is walked for loops and self-calls, the verdict selects a machine,
 * and that machine's compiler does the rest. Machines are made under a lock on first request and
 * then kept, so compiling and tuning share them. The choice and the compilation can also be called
 * separately, which lets a caller reuse one verdict for several modules.
 */
#include "compiler/tiers/part_compiler.h"

#include "compiler/linker/jit_code_arena.h"
#include "compiler/tiers/tiered_functions.h"
#include "support/log.h"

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
    // This reference points into the vector and a push may move its elements, so nothing reads it
    // after the push below.
    Step& step = path.back();
    if (step.next == llvm::succ_end(step.block)) {
      // The block leaves the path but stays in the seen set. In a diamond A to B and C, both to D,
      // the second arrival at D is therefore neither a loop nor walked again.
      onPath.erase(step.block);
      path.pop_back();
      continue;
    }
    const llvm::BasicBlock* successor = *step.next++;
    // Tested before the seen set, since a block on the path has been seen too. A block branching
    // to itself is caught here as well.
    if (onPath.count(successor) != 0) return true;
    if (seen.insert(successor).second) {
      onPath.insert(successor);
      path.push_back({successor, llvm::succ_begin(successor)});
    }
  }
  return false;
}

// Finds direct calls only: an indirect call has no called function to compare, and two functions
// calling each other do not count.
bool callsItself(const llvm::Function& function) {
  for (const llvm::Instruction& instruction : llvm::instructions(function)) {
    const auto* call = llvm::dyn_cast<llvm::CallBase>(&instruction);
    if (call != nullptr && call->getCalledFunction() == &function) return true;
  }
  return false;
}

}  // namespace

// The base class is initialised first, so it reads the builder's options before the builder is
// moved from.
PartCompiler::PartCompiler(llvm::orc::JITTargetMachineBuilder builder, llvm::DataLayout layout, bool fastSelection)
    : IRCompiler(llvm::orc::irManglingOptionsFromTargetOptions(builder.getOptions())),
      builder_(std::move(builder)),
      layout_(std::move(layout)),
      fastSelection_(fastSelection) {}

std::optional<llvm::DataLayout> PartCompiler::knownDataLayout(const llvm::Triple& triple) {
  static constexpr struct {
    llvm::Triple::ArchType arch;
    llvm::Triple::ObjectFormatType format;
    const char* layout;
  } kKnown[] = {
      {llvm::Triple::x86_64, llvm::Triple::ELF,
       "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-i128:128-f80:128-n8:16:32:64-S128"},
  };
  for (const auto& known : kKnown) {
    // X32 shares the architecture and object format but has 32-bit pointers, so this layout would
    // not fit it.
    if (triple.getArch() == known.arch && triple.getObjectFormat() == known.format && !triple.isX32()) {
      return llvm::DataLayout(known.layout);
    }
  }
  return std::nullopt;
}

// The pointer returned is to a member and lives as long as this object. A failure stores nothing,
// so the next call tries again.
llvm::Expected<PartCompiler::Machine*> PartCompiler::machine(bool fast) {
  std::lock_guard hold(making_);
  Machine& wanted = fast ? fast_ : full_;
  if (wanted.compiler != nullptr) return &wanted;
  auto made = machineBuilder(fast).createTargetMachine();
  if (!made) return made.takeError();
  if ((*made)->createDataLayout() != layout_) {
    return llvm::createStringError(llvm::inconvertibleErrorCode(),
                                   "the target machine's data layout '%s' is not the JIT's '%s'",
                                   (*made)->createDataLayout().getStringRepresentation().c_str(),
                                   layout_.getStringRepresentation().c_str());
  }
  // The compiler keeps a reference to the target machine, so the target is stored first; a
  // non-null compiler marks the pair as complete.
  wanted.target = std::move(*made);
  wanted.compiler = std::make_unique<llvm::orc::SimpleCompiler>(*wanted.target);
  return &wanted;
}

llvm::orc::JITTargetMachineBuilder PartCompiler::machineBuilder(bool fast) const {
  llvm::orc::JITTargetMachineBuilder builder = builder_;
  if (fast) {
    // Under the large code model fast selection gives up on every direct
    // call. The full machine keeps it: its loops ran measurably slower with
    // the small one (a sieve's by a third), and its code reaches anything
    // from anywhere, so it links beside the small model's.
    JitCodeArena::useSmallPositionIndependentCode(builder);
  } else {
    // The stored builder may be set up for fast selection, so this copy has both settings put back
    // explicitly.
    builder.getOptions().EnableFastISel = false;
    builder.setCodeGenOptLevel(llvm::CodeGenOptLevel::Default);
  }
  return builder;
}

llvm::TargetMachine* PartCompiler::tuningMachine() {
  auto made = machine(fastSelection_);
  if (!made) {
    logPrintf(kLogError, "JIT target machine: %s", llvm::toString(made.takeError()).c_str());
    return nullptr;
  }
  return (*made)->target.get();
}

bool PartCompiler::hasLoop(const llvm::Function& function) { return blocksLoop(function); }

bool PartCompiler::loops(const llvm::Module& part) {
  for (const llvm::Function& function : part) {
    if (function.isDeclaration()) continue;
    if (blocksLoop(function) || callsItself(function)) return true;
  }
  return false;
}

// With fast selection off, the first operand settles it and no function is walked.
bool PartCompiler::wantsFastMachine(const llvm::Module& part) const {
  return fastSelection_ && (!loops(part) || isCheapTier(part));
}

llvm::Expected<std::unique_ptr<llvm::MemoryBuffer>> PartCompiler::operator()(llvm::Module& part) {
  return compileWith(part, wantsFastMachine(part));
}

llvm::Expected<std::unique_ptr<llvm::MemoryBuffer>> PartCompiler::compileWith(llvm::Module& part, bool fast) {
  auto made = machine(fast);
  if (!made) return made.takeError();
  return (*(*made)->compiler)(part);
}

}  // namespace quarix
