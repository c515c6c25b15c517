/*
 * Rewrites a module so that its functions start out as cheap code that can be swapped while it
 * runs, and later cuts the optimised replacement out of a fresh copy. makeCheapTier picks the
 * functions and splits each into a forwarding stub, a pointer slot and a body that counts calls
 * and loop turns. makeHotVersion works on a separate copy of the same module, so the two sides
 * agree through block indexes and symbol names, not pointers. It then strips that copy down to the
 * wanted code and verifies it. The generated code only reads the slots; the recompiling thread
 * writes them.
 */
#include "compiler/tiers/tiered_functions.h"

#include <algorithm>

#include <llvm/ADT/SmallPtrSet.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Verifier.h>

#include "compiler/tiers/loop_entries.h"
#include "compiler/tiers/part_compiler.h"
#include "compiler/tiers/pass_pipelines.h"

namespace quarix {
namespace {

constexpr const char* kCheapTierFlag = "quarix-cheap-tier";

// The functions the optimiser would work on, and that a stub can stand for.
bool tierable(const llvm::Function& function) {
  // Stub, slot and new version find one another by symbol name across separately compiled objects,
  // so a function without a name of its own outside the module cannot be tiered.
  if (function.isDeclaration() || !function.hasName() || function.hasLocalLinkage()) return false;
  // An available_externally body is never emitted, and fillStub forwards only the declared
  // parameters, so variadic arguments would be lost.
  if (function.hasAvailableExternallyLinkage() || function.isVarArg() || function.hasPersonalityFn()) return false;
  if (!OptimizationPipelines::marked(function)) return false;
  // A stub passes its arguments on by a tail jump; these cannot be.
  for (const llvm::Argument& argument : function.args()) {
    if (argument.hasInAllocaAttr() || argument.hasPreallocatedAttr()) return false;
  }
  return true;
}

// External linkage lets the registry look the variable up by name. It is created non-constant, so
// the optimiser cannot fold loads of it to the initial value.
llvm::GlobalVariable* hiddenVariable(llvm::Module& part, llvm::Type* type, llvm::Constant* initial,
                                     const std::string& name) {
  auto* variable = new llvm::GlobalVariable(part, type, false, llvm::GlobalValue::ExternalLinkage, initial, name);
  variable->setVisibility(llvm::GlobalValue::HiddenVisibility);
  variable->setAlignment(llvm::Align(8));
  return variable;
}

// Callers' way in: a jump through the slot with the arguments as they came.
void fillStub(llvm::Function& stub, llvm::Function& cheap, llvm::GlobalVariable& slot) {
  llvm::LLVMContext& context = stub.getContext();
  llvm::IRBuilder<> build(llvm::BasicBlock::Create(context, "", &stub));
  // Another thread may store a new target while callers run, so the load is atomic: a caller gets
  // either the old pointer or the new one, never a mix.
  llvm::LoadInst* target = build.CreateAlignedLoad(build.getPtrTy(), &slot, llvm::Align(8));
  target->setAtomic(llvm::AtomicOrdering::Monotonic);
  std::vector<llvm::Value*> arguments;
  for (llvm::Argument& argument : stub.args()) arguments.push_back(&argument);
  llvm::CallInst* call = build.CreateCall(cheap.getFunctionType(), target, arguments);
  // Only return and parameter attributes are copied. A musttail call must agree with its caller on
  // those that affect the ABI, such as sret or byval; the function attributes are left empty.
  const llvm::AttributeList attributes = cheap.getAttributes();
  std::vector<llvm::AttributeSet> parameters;
  for (unsigned i = 0; i < cheap.arg_size(); ++i) parameters.push_back(attributes.getParamAttrs(i));
  call->setAttributes(llvm::AttributeList::get(context, llvm::AttributeSet(), attributes.getRetAttrs(), parameters));
  call->setCallingConv(cheap.getCallingConv());
  // LLVM requires a musttail call to be followed directly by a return of its result, with matching
  // calling conventions. In return the stub adds no stack frame, however deep the recursion.
  call->setTailCallKind(llvm::CallInst::TCK_MustTail);
  if (stub.getReturnType()->isVoidTy()) {
    build.CreateRetVoid();
  } else {
    build.CreateRet(call);
  }
}

// One function's counter and slot, plus the callback and threshold that the whole part shares. The
// count is common to the function's start and its loop heads: with a threshold of 1000, one call
// and 999 passes through heads reach it.
struct Counting {
  llvm::GlobalVariable* count;
  llvm::GlobalVariable* slot;
  llvm::FunctionCallee hot;
  uint64_t threshold;
};

// Where the entry goes in: its slot and the values it takes.
struct EntryPoint {
  llvm::GlobalVariable* slot;
  const std::vector<llvm::Value*>* values;
};

// Counts one pass through `at` (before `before`) and reports the function
// when the count reaches the threshold; with an entry, from the threshold
// on, moves over to the optimised entry once it is there.
void countAt(llvm::BasicBlock* at, llvm::BasicBlock::iterator before, const Counting& counting,
             const EntryPoint* entry) {
  llvm::LLVMContext& context = at->getContext();
  llvm::Function* function = at->getParent();
  // Phis stay in `at`, as do the edges leading to it, so each turn of a loop passes the counter.
  // The split leaves a plain branch to the rest, which is erased to make room for the conditional
  // one.
  llvm::BasicBlock* rest = at->splitBasicBlock(before, "tier.rest");
  at->getTerminator()->eraseFromParent();
  llvm::IRBuilder<> build(at);
  llvm::Type* i64 = build.getInt64Ty();
  llvm::Value* count = build.CreateAdd(build.CreateAlignedLoad(i64, counting.count, llvm::Align(8)),
                                       build.getInt64(1));
  build.CreateAlignedStore(count, counting.count, llvm::Align(8));
  llvm::BasicBlock* report = llvm::BasicBlock::Create(context, "tier.report", function, rest);
  llvm::BasicBlock* after = entry != nullptr ? llvm::BasicBlock::Create(context, "tier.after", function, rest) : rest;
  // Equality, not at-least, makes the report happen on the pass that hits the threshold and not on
  // those after it.
  build.CreateCondBr(build.CreateICmpEQ(count, build.getInt64(counting.threshold)), report, after);
  build.SetInsertPoint(report);
  build.CreateCall(counting.hot, {counting.slot});
  build.CreateBr(after);
  if (entry == nullptr) return;

  build.SetInsertPoint(after);
  llvm::BasicBlock* look = llvm::BasicBlock::Create(context, "tier.look", function, rest);
  llvm::BasicBlock* enter = llvm::BasicBlock::Create(context, "tier.enter", function, rest);
  // The entry arrives some time after the report, so later passes keep looking. With a threshold
  // of 1000, passes 1 to 999 skip the load, pass 1000 reports and looks, and pass 1001 looks
  // again.
  build.CreateCondBr(build.CreateICmpUGE(count, build.getInt64(counting.threshold)), look, rest);
  build.SetInsertPoint(look);
  llvm::LoadInst* target = build.CreateAlignedLoad(build.getPtrTy(), entry->slot, llvm::Align(8));
  // Pairs with the registry's release store, so the code and data behind a non-null pointer are
  // visible before the jump into it.
  target->setAtomic(llvm::AtomicOrdering::Acquire);
  build.CreateCondBr(build.CreateIsNull(target), rest, enter);
  build.SetInsertPoint(enter);
  std::vector<llvm::Type*> types;
  for (llvm::Value* value : *entry->values) types.push_back(value->getType());
  // The signature is built from the live values in their order, so it has to match the function
  // makeLoopEntry creates from the same head. That function finishes the work, so its result is
  // returned as this one's.
  llvm::CallInst* result =
      build.CreateCall(llvm::FunctionType::get(function->getReturnType(), types, false), target, *entry->values);
  if (function->getReturnType()->isVoidTy()) {
    build.CreateRetVoid();
  } else {
    build.CreateRet(result);
  }
}

void tierFunction(llvm::Module& part, llvm::Function& function, const Counting& base, TieredFunction& tiered) {
  llvm::LLVMContext& context = part.getContext();
  llvm::Type* pointer = llvm::PointerType::getUnqual(context);
  tiered.name = function.getName().str();
  tiered.slot = tiered.name + ".tier.slot";

  // Found before the function changes: the optimised side finds the same
  // heads and values in the unchanged copy.
  std::vector<llvm::BasicBlock*> entryHeads;
  if (canEnterLoops(function)) entryHeads = outermostLoopHeads(function);
  std::vector<std::vector<llvm::Value*>> entryValues;
  for (llvm::BasicBlock* head : entryHeads) {
    entryValues.push_back(loopEntryValues(function, head));
    // An index survives where a pointer cannot: the other side parses its own copy and calls
    // blockAt. It must be taken before countAt adds blocks and shifts the numbering.
    tiered.entryHeads.push_back(blockIndex(head));
    tiered.entrySlots.push_back(tiered.name + ".tier.entry" + std::to_string(tiered.entrySlots.size()));
  }
  const std::vector<llvm::BasicBlock*> heads = allLoopHeads(function);

  const llvm::GlobalValue::LinkageTypes linkage = function.getLinkage();
  const llvm::GlobalValue::VisibilityTypes visibility = function.getVisibility();
  // The old name has to be free before the stub is created, or LLVM would add a suffix to the
  // stub's name and callers would miss it.
  function.setName(cheapVersionName(tiered.name));
  llvm::Function* stub = llvm::Function::Create(function.getFunctionType(), linkage, tiered.name, part);
  stub->setVisibility(visibility);
  stub->setAttributes(function.getAttributes());
  stub->setCallingConv(function.getCallingConv());
  stub->setUnnamedAddr(function.getUnnamedAddr());
  // Must come before the slot is initialised with the function. Done later, it would turn that
  // initial value into the stub, which would then jump to itself forever. Recursive calls now go
  // through the stub too, so they also pick up the new version.
  function.replaceAllUsesWith(stub);
  function.setLinkage(llvm::GlobalValue::ExternalLinkage);
  function.setVisibility(llvm::GlobalValue::HiddenVisibility);

  Counting counting = base;
  counting.slot = hiddenVariable(part, pointer, &function, tiered.slot);
  counting.count = hiddenVariable(part, llvm::Type::getInt64Ty(context),
                                  llvm::ConstantInt::get(llvm::Type::getInt64Ty(context), 0),
                                  tiered.name + ".tier.count");
  fillStub(*stub, function, *counting.slot);

  llvm::BasicBlock& start = function.getEntryBlock();
  // Counting starts after the allocas because they must stay in the entry block to remain fixed
  // stack slots. No entry is needed here, since the next call goes through the function's slot
  // anyway.
  countAt(&start, start.getFirstNonPHIOrDbgOrAlloca(), counting, nullptr);
  for (llvm::BasicBlock* head : heads) {
    EntryPoint entry{nullptr, nullptr};
    // Inner heads match nothing and are only counted. A matched head gets a slot that starts null,
    // which countAt reads as not ready yet.
    for (size_t k = 0; k < entryHeads.size(); ++k) {
      if (entryHeads[k] != head) continue;
      entry.slot = hiddenVariable(part, pointer, llvm::ConstantPointerNull::get(llvm::PointerType::getUnqual(context)),
                                  tiered.entrySlots[k]);
      entry.values = &entryValues[k];
    }
    countAt(head, head->getFirstNonPHIIt(), counting, entry.slot != nullptr ? &entry : nullptr);
  }
}

bool finishHotPart(llvm::Module& part, const std::vector<llvm::Function*>& made);

// Leaves nothing to emit: an unmarked function becomes a declaration, a marked one keeps its body
// for the optimiser only. The comdat goes first because LLVM's verifier rejects one on either
// kind.
bool onlyForInlining(llvm::Function& function) {
  if (function.isDeclaration()) return false;
  function.setComdat(nullptr);
  if (!OptimizationPipelines::marked(function)) {
    function.deleteBody();
    return true;
  }
  function.setLinkage(llvm::GlobalValue::AvailableExternallyLinkage);
  function.setVisibility(llvm::GlobalValue::DefaultVisibility);
  return true;
}

}  // namespace

// For `f` these give f.tier0, f.tier2 and, for head 1, f.tier2.entry1. The registry looks linked
// code up by the same functions, so both sides must keep using them.
std::string cheapVersionName(const std::string& name) { return name + ".tier0"; }
std::string hotVersionName(const std::string& name) { return name + ".tier2"; }
std::string hotEntryName(const std::string& name, size_t head) {
  return name + ".tier2.entry" + std::to_string(head);
}

void markCheapTier(llvm::Module& part) {
  // Module flag names must be unique, so a second marking adds nothing.
  if (!isCheapTier(part)) part.addModuleFlag(llvm::Module::Override, kCheapTierFlag, 1);
}

bool isCheapTier(const llvm::Module& part) {
  const auto* flag = llvm::mdconst::extract_or_null<llvm::ConstantInt>(part.getModuleFlag(kCheapTierFlag));
  return flag != nullptr && !flag->isZero();
}

std::vector<TieredFunction> makeCheapTier(llvm::Module& part, uint64_t threshold) {
  // An alias would need its target in both versions.
  if (!part.alias_empty() || !part.ifunc_empty()) return {};
  // Collected first because tierFunction adds stubs to the function list being walked.
  std::vector<llvm::Function*> chosen;
  for (llvm::Function& function : part) {
    if (tierable(function)) chosen.push_back(&function);
  }
  if (chosen.empty()) return {};
  llvm::LLVMContext& context = part.getContext();
  Counting base{};
  base.hot = part.getOrInsertFunction(
      kHotFunctionSymbol,
      llvm::FunctionType::get(llvm::Type::getVoidTy(context), {llvm::PointerType::getUnqual(context)}, false));
  // The count is already 1 at its first comparison, so a threshold of 0 would not match; it is
  // treated as 1.
  base.threshold = threshold == 0 ? 1 : threshold;
  std::vector<TieredFunction> tiered(chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) tierFunction(part, *chosen[i], base, tiered[i]);
  markCheapTier(part);
  return tiered;
}

bool makeHotVersion(llvm::Module& part, const TieredFunction& tiered, HotVersion version,
                    std::vector<bool>& entriesMade) {
  entriesMade.clear();
  if (!part.alias_empty() || !part.ifunc_empty()) return false;
  llvm::Function* function = part.getFunction(tiered.name);
  if (function == nullptr || function->isDeclaration()) return false;

  std::vector<llvm::Function*> made;
  if (version == HotVersion::Entries) {
    for (unsigned index : tiered.entryHeads) {
      llvm::BasicBlock* head = blockAt(*function, index);
      llvm::Function* entry =
          head != nullptr ? makeLoopEntry(*function, head, hotEntryName(tiered.name, entriesMade.size())) : nullptr;
      // Failed heads are recorded too, so position k still matches entrySlots[k]. If the second of
      // three heads fails, the result is true, false, true, and the names made end in entry0 and
      // entry2.
      entriesMade.push_back(entry != nullptr);
      if (entry != nullptr) made.push_back(entry);
    }
    // Later calls keep going through the stub until the whole version comes.
    function->deleteBody();
    if (made.empty()) return false;
  } else {
    made.push_back(function);
  }

  if (version == HotVersion::Entries) return finishHotPart(part, made);
  // Calls run the new version directly; the address stays the stub's.
  const llvm::GlobalValue::VisibilityTypes visibility = function->getVisibility();
  function->setName(hotVersionName(tiered.name));
  // A function nobody in the part calls could be dropped under a discardable linkage; external
  // linkage keeps it in the object.
  function->setLinkage(llvm::GlobalValue::ExternalLinkage);
  function->setVisibility(llvm::GlobalValue::DefaultVisibility);
  function->setComdat(nullptr);
  llvm::Function* stub = llvm::Function::Create(function->getFunctionType(), llvm::GlobalValue::ExternalLinkage,
                                                tiered.name, part);
  stub->setVisibility(visibility);
  stub->setAttributes(function->getAttributes());
  stub->setCallingConv(function->getCallingConv());
  // Passing the function as an argument to a call counts as taking its address, so that use goes
  // to the stub, while a recursive call stays direct. Function pointers thus compare equal across
  // both versions.
  function->replaceUsesWithIf(stub, [](llvm::Use& use) {
    const auto* call = llvm::dyn_cast<llvm::CallBase>(use.getUser());
    return call == nullptr || !call->isCallee(&use);
  });

  return finishHotPart(part, made);
}

namespace {

// What the optimiser may inline into the new version: the functions it
// calls directly, and theirs, but not past one that loops (those are never
// inlined). The others' bodies would only cost optimisation time.
llvm::SmallPtrSet<const llvm::Function*, 32> inlinableFrom(const std::vector<llvm::Function*>& made) {
  // If f calls g, g calls h, and h loops and calls k, then g is taken but h is not, nor is k
  // unless it is reached another way. The set also ends the walk on mutual recursion, as a callee
  // is queued only when first inserted.
  llvm::SmallPtrSet<const llvm::Function*, 32> inlinable;
  std::vector<const llvm::Function*> pending(made.begin(), made.end());
  while (!pending.empty()) {
    const llvm::Function* function = pending.back();
    pending.pop_back();
    for (const llvm::Instruction& instruction : llvm::instructions(*function)) {
      const auto* call = llvm::dyn_cast<llvm::CallBase>(&instruction);
      const llvm::Function* callee = call != nullptr ? call->getCalledFunction() : nullptr;
      if (callee == nullptr || callee->isDeclaration() || PartCompiler::hasLoop(*callee)) continue;
      if (std::find(made.begin(), made.end(), callee) != made.end()) continue;
      if (inlinable.insert(callee).second) pending.push_back(callee);
    }
  }
  return inlinable;
}

bool finishHotPart(llvm::Module& part, const std::vector<llvm::Function*>& made) {
  // Has to be worked out before bodies are deleted, because the walk reads them.
  const llvm::SmallPtrSet<const llvm::Function*, 32> inlinable = inlinableFrom(made);
  for (llvm::Function& other : part) {
    if (std::find(made.begin(), made.end(), &other) != made.end()) continue;
    if (inlinable.count(&other) != 0) {
      onlyForInlining(other);
    } else if (!other.isDeclaration()) {
      other.setComdat(nullptr);
      other.deleteBody();
    }
  }
  const llvm::DataLayout& layout = part.getDataLayout();
  // The iterator moves on before the variable is handled, since the current one may be erased.
  for (auto variable = part.global_begin(); variable != part.global_end();) {
    llvm::GlobalVariable& current = *variable++;
    // Appending arrays such as llvm.global_ctors cannot be declarations, and keeping them would
    // emit their contents a second time.
    if (current.hasAppendingLinkage()) {
      current.eraseFromParent();
      continue;
    }
    if (current.isDeclaration()) continue;
    current.setComdat(nullptr);
    // Constants keep their initialisers so that loads can be folded, yet emit nothing. Writable
    // variables become declarations, so both versions share one storage.
    if (current.isConstant()) {
      current.setLinkage(llvm::GlobalValue::AvailableExternallyLinkage);
      current.setVisibility(llvm::GlobalValue::DefaultVisibility);
    } else {
      // The alignment its definition is given: the optimiser may rely on it.
      current.setAlignment(layout.getPreferredAlign(&current));
      current.setInitializer(nullptr);
      current.setLinkage(llvm::GlobalValue::ExternalLinkage);
    }
  }
  // verifyModule returns true when the module is broken, hence the negation.
  return !llvm::verifyModule(part);
}

}  // namespace

}  // namespace quarix
