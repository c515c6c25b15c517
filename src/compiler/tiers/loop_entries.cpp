/*
 * Finds the heads of loops, works out which values the code from a head onwards takes from before
 * it, and builds a function that starts there. makeLoopEntry clones the function, asks
 * loopEntryValues for the clone's values, then moves the blocks reachable from the head into a new
 * function whose arguments follow that list. Results are ordered by block position, so identical
 * copies of a function give matching lists. makeLoopEntry does not call canEnterLoops itself, so
 * callers must check that first.
 */
#include "compiler/tiers/loop_entries.h"

#include <llvm/ADT/SmallPtrSet.h>
#include <llvm/Analysis/LoopInfo.h>
#include <llvm/IR/DebugInfo.h>
#include <llvm/IR/Dominators.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Transforms/Utils/Cloning.h>
#include <llvm/Transforms/Utils/ValueMapper.h>

namespace quarix {
namespace {

using BlockSet = llvm::SmallPtrSet<const llvm::BasicBlock*, 32>;

// The head itself is included. A block is queued only when first inserted, so cycles end the walk.
BlockSet reachableFrom(llvm::BasicBlock* head) {
  BlockSet reached{head};
  std::vector<llvm::BasicBlock*> pending{head};
  while (!pending.empty()) {
    llvm::BasicBlock* block = pending.back();
    pending.pop_back();
    for (llvm::BasicBlock* successor : llvm::successors(block)) {
      if (reached.insert(successor).second) pending.push_back(successor);
    }
  }
  return reached;
}

// Iterating the set directly would follow pointer values, which differ between two copies of the
// same IR.
std::vector<llvm::BasicBlock*> inBlockOrder(llvm::Function& function, const BlockSet& wanted) {
  std::vector<llvm::BasicBlock*> ordered;
  for (llvm::BasicBlock& block : function) {
    if (wanted.count(&block) != 0) ordered.push_back(&block);
  }
  return ordered;
}

}  // namespace

bool canEnterLoops(const llvm::Function& function) {
  if (function.isDeclaration() || function.isVarArg() || function.hasPersonalityFn()) return false;
  if (function.callsFunctionThatReturnsTwice()) return false;
  for (const llvm::BasicBlock& block : function) {
    if (block.isEHPad()) return false;
    const llvm::Instruction* end = block.getTerminator();
    // A block with no terminator yet is refused as well, since the walk over successors relies on
    // one.
    if (end == nullptr || llvm::isa<llvm::IndirectBrInst>(end) || llvm::isa<llvm::CallBrInst>(end)) return false;
  }
  return true;
}

std::vector<llvm::BasicBlock*> outermostLoopHeads(llvm::Function& function) {
  if (function.isDeclaration()) return {};
  llvm::DominatorTree dominators(function);
  llvm::LoopInfo loops(dominators);
  BlockSet heads;
  // Iterating LoopInfo yields top-level loops only: for a loop nested in another, this gives one
  // head and allLoopHeads gives two.
  for (const llvm::Loop* loop : loops) heads.insert(loop->getHeader());
  return inBlockOrder(function, heads);
}

std::vector<llvm::BasicBlock*> allLoopHeads(llvm::Function& function) {
  if (function.isDeclaration()) return {};
  llvm::DominatorTree dominators(function);
  llvm::LoopInfo loops(dominators);
  BlockSet heads;
  for (const llvm::Loop* loop : loops.getLoopsInPreorder()) heads.insert(loop->getHeader());
  return inBlockOrder(function, heads);
}

std::vector<llvm::Value*> loopEntryValues(llvm::Function& function, llvm::BasicBlock* head) {
  const BlockSet reached = reachableFrom(head);
  std::vector<llvm::Value*> values;
  llvm::SmallPtrSet<const llvm::Value*, 32> taken;
  // These phis lie inside the reached blocks, so the scan below would pass over them.
  for (llvm::PHINode& phi : head->phis()) {
    values.push_back(&phi);
    taken.insert(&phi);
  }
  auto consider = [&](llvm::Value* value) {
    const auto* instruction = llvm::dyn_cast<llvm::Instruction>(value);
    const bool fromOutside = llvm::isa<llvm::Argument>(value) ||
                             (instruction != nullptr && reached.count(instruction->getParent()) == 0);
    // Constants, globals and block operands fail the test and are not passed. A value used in
    // several places is listed once, at its first use.
    if (fromOutside && taken.insert(value).second) values.push_back(value);
  };
  for (llvm::BasicBlock* block : inBlockOrder(function, reached)) {
    for (llvm::Instruction& instruction : *block) {
      if (auto* phi = llvm::dyn_cast<llvm::PHINode>(&instruction)) {
        // Paths from outside the reached blocks are not taken once entered at the head.
        for (unsigned i = 0; i < phi->getNumIncomingValues(); ++i) {
          if (reached.count(phi->getIncomingBlock(i)) != 0) consider(phi->getIncomingValue(i));
        }
        continue;
      }
      for (llvm::Value* operand : instruction.operand_values()) consider(operand);
    }
  }
  return values;
}

unsigned blockIndex(const llvm::BasicBlock* block) {
  unsigned index = 0;
  for (const llvm::BasicBlock& each : *block->getParent()) {
    if (&each == block) return index;
    ++index;
  }
  return index;
}

// The index is tested before it is decremented, so 2 gives the third block; an index past the end
// gives null. Positions hold only while the block list is unchanged.
llvm::BasicBlock* blockAt(llvm::Function& function, unsigned index) {
  for (llvm::BasicBlock& block : function) {
    if (index-- == 0) return &block;
  }
  return nullptr;
}

llvm::Function* makeLoopEntry(llvm::Function& function, llvm::BasicBlock* head, const std::string& name) {
  llvm::Module& module = *function.getParent();
  llvm::LLVMContext& context = module.getContext();
  llvm::ValueToValueMapTy map;
  llvm::Function* copy = llvm::CloneFunction(&function, map);
  auto* copyHead = llvm::cast<llvm::BasicBlock>(map[head]);
  // This must run before blocks are moved, because it walks the copy's own block list.
  const std::vector<llvm::Value*> values = loopEntryValues(*copy, copyHead);
  std::vector<llvm::Type*> types;
  for (llvm::Value* value : values) types.push_back(value->getType());

  llvm::Function* entry = llvm::Function::Create(llvm::FunctionType::get(function.getReturnType(), types, false),
                                                 llvm::GlobalValue::ExternalLinkage, name, module);
  const llvm::AttributeList attributes = function.getAttributes();
  // Parameter attributes are dropped because the new arguments are different values from the
  // original ones.
  entry->setAttributes(llvm::AttributeList::get(context, attributes.getFnAttrs(), attributes.getRetAttrs(), {}));
  llvm::BasicBlock* start = llvm::BasicBlock::Create(context, "resume", entry);

  const BlockSet reached = reachableFrom(copyHead);
  for (llvm::BasicBlock* block : inBlockOrder(*copy, reached)) {
    entry->splice(entry->end(), copy, block->getIterator());
    for (llvm::PHINode& phi : block->phis()) {
      // Going backwards keeps the remaining indices valid. Passing false keeps a phi that has lost
      // all its inputs. A head phi fed by 0 from before the loop and i+1 from the latch keeps only
      // i+1 here, then gains an argument from the new start block.
      for (unsigned i = phi.getNumIncomingValues(); i-- > 0;) {
        if (reached.count(phi.getIncomingBlock(i)) == 0) phi.removeIncomingValue(i, false);
      }
    }
  }
  unsigned phiCount = 0;
  for (llvm::PHINode& phi : copyHead->phis()) {
    phi.addIncoming(entry->getArg(phiCount), start);
    ++phiCount;
  }
  for (size_t i = phiCount; i < values.size(); ++i) {
    // Only uses in moved blocks change; those left in the copy are erased with it.
    values[i]->replaceUsesWithIf(entry->getArg(static_cast<unsigned>(i)), [entry](llvm::Use& use) {
      const auto* user = llvm::dyn_cast<llvm::Instruction>(use.getUser());
      return user != nullptr && user->getFunction() == entry;
    });
  }
  llvm::BranchInst::Create(copyHead, start);
  // Erased only now, since until the replacement above the moved blocks could still use the copy's
  // arguments and instructions.
  copy->eraseFromParent();
  // The copy's debug scope went with it.
  llvm::stripDebugInfo(*entry);
  // verifyFunction returns true when the function is broken.
  if (llvm::verifyFunction(*entry)) {
    entry->eraseFromParent();
    return nullptr;
  }
  return entry;
}

}  // namespace quarix
