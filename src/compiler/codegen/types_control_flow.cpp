// Types: IF, LOOP, EXITLOOP, SWITCH, WITH and RETURN.
#include <algorithm>

#include <llvm/IR/BasicBlock.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>

#include "compiler/grammar/token_types.h"
#include "compiler/jit/jit.h"
#include "script/operator_code.h"
#include "compiler/codegen/types.h"

namespace quarix {
namespace {

// Lowers the control-flow statements to LLVM basic blocks. Each emitter makes its blocks up front,
// fills them through the shared builder and leaves the builder in the block where the next
// statement goes on; EXITLOOP and RETURN instead end the current block. Because a block may hold
// only one terminator, branches are added after a check with terminated(). Temporaries of a
// statement are destroyed before its branch, while those that must outlive a statement move to
// heldTemporaries, a stack that SWITCH and WITH cut back to a mark. Early exits emit destructor
// calls for held entries without removing them.
constexpr const char* kLoopExitName = "loop exit";  // the blank keeps identifiers away
constexpr TypeCode kLoopExitCode = -61;

llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

// Needs a builder that already stands in a block, since the function is found through it. Without
// a block to go before, the new one is appended at the function's end.
llvm::BasicBlock* newBlock(llvm::BasicBlock* before = nullptr) {
  llvm::Function* function = builder().GetInsertBlock()->getParent();
  return llvm::BasicBlock::Create(function->getContext(), "l", function, before);
}

// A builder without a block counts as terminated too, so callers emit nothing in either case.
bool terminated() {
  llvm::BasicBlock* block = builder().GetInsertBlock();
  return block == nullptr || block->getTerminator() != nullptr;
}

}  // namespace

// The result is an i1 in every case, so callers can pass it straight to a conditional branch. A
// missing value yields false, or true when endsLoop is set, because a post-tested loop leaves on
// true.
llvm::Value* Types::emitCondition(void* node, bool endsLoop) {
  TypedValue* value = emitExpression(node);
  TypedValue* condition = value == nullptr ? nullptr : convertValue(value, kTypeBool);
  if (condition == nullptr || condition->value == nullptr || !condition->value->getType()->isIntegerTy(1)) {
    // Code that depends on the missing value does not run: a branch or a
    // pre-tested loop is skipped, a post-tested loop is not repeated.
    if (endsLoop) {
      report(2, "condition has no value, ending the loop.");
      return builder().getTrue();
    }
    report(2, "condition has no value, assuming false.");
    return builder().getFalse();
  }
  return condition->value;
}

// Moves a temporary out of the reach of destroyTemporaries. The match is on the LLVM value, not on
// the TypedValue, so another wrapper of the same value finds it. False means the value was no
// pending temporary, which also happens when it has been held already; a value named twice is
// therefore destroyed once.
bool Types::holdTemporary(TypedValue* value) {
  if (value == nullptr) return false;
  auto held = std::find_if(temporaries.begin(), temporaries.end(),
                           [value](TypedValue* temporary) { return temporary != nullptr && temporary->value == value->value; });
  if (held == temporaries.end()) return false;
  // The function is stored with the entry so that a RETURN emitted in another function does not
  // destroy it there.
  heldTemporaries.push_back({*held, currentFunction});
  temporaries.erase(held);
  return true;
}

// Ends the hold of all entries from the mark on. With 5 entries and a mark of 2, entries 2, 3 and
// 4 are destroyed and 2 remain. The list shrinks even when the block is terminated and no call can
// be emitted.
void Types::releaseHeldTemporaries(size_t mark) {
  if (mark >= heldTemporaries.size()) return;
  std::vector<HeldTemporary> released(heldTemporaries.begin() + static_cast<std::ptrdiff_t>(mark), heldTemporaries.end());
  heldTemporaries.resize(mark);
  if (terminated()) return;  // every path out has released them already
  for (const HeldTemporary& held : released) callByName("D1", false, kTypeVoid, {held.value});
}

// Emits destructor calls for one path that leaves early. The list stays as it is, because the code
// on the other paths still uses these values and needs its own calls.
void Types::destroyHeldTemporariesFrom(size_t mark, const TypedValue* kept) {
  for (size_t i = mark; i < heldTemporaries.size(); ++i) {
    const HeldTemporary& held = heldTemporaries[i];
    if (held.function != currentFunction) continue;
    if (kept != nullptr && held.value->value == kept->value) continue;
    callByName("D1", false, kTypeVoid, {held.value});
  }
}

// When both branches end in RETURN or EXITLOOP, no edge leads to the end block, but the builder
// still moves there, so that following statements have an open block to go to.
void Types::emitIf(void* node) {
  const bool hasElse = nodeChildCount(node) > 2;
  llvm::BasicBlock* thenBlock = newBlock();
  llvm::BasicBlock* elseBlock = hasElse ? newBlock() : nullptr;
  llvm::BasicBlock* endBlock = newBlock();
  llvm::Value* condition = emitCondition(nodeChild(node, 0));
  // Done before the branch, so the temporaries of the condition are gone on both paths; the i1
  // itself is already computed.
  destroyTemporaries();
  builder().CreateCondBr(condition, thenBlock, hasElse ? elseBlock : endBlock);

  const auto emitBranch = [&](llvm::BasicBlock* block, void* statements) {
    pushScope();
    builder().SetInsertPoint(block);
    emitStatement(statements);
    // A branch that ended with RETURN or EXITLOOP has destroyed its temporaries and has its
    // terminator; a second one would make the block invalid.
    if (!terminated()) {
      destroyTemporaries();
      builder().CreateBr(endBlock);
    }
    popScope();
  };
  emitBranch(thenBlock, nodeChild(node, 1));
  if (hasElse) emitBranch(elseBlock, nodeChild(node, 2));
  builder().SetInsertPoint(endBlock);
}

void Types::emitLoop(void* node) {
  void* pre = nullptr;
  void* body = nullptr;
  void* post = nullptr;
  const int32_t count = nodeChildCount(node);
  // A test is told apart by its place: child 0 is the pre-test unless it is the body, and a later
  // child that is not the body is the post-test. A loop may have both, one or neither.
  for (int32_t i = 0; i < count; ++i) {
    void* child = nodeChild(node, i);
    if (nodeType(child) == TOK_STATEMENTS) {
      body = child;
    } else {
      (i == 0 ? pre : post) = child;
    }
  }
  llvm::BasicBlock* conditionBlock = pre != nullptr ? newBlock() : nullptr;
  llvm::BasicBlock* bodyBlock = newBlock();
  llvm::BasicBlock* exitBlock = newBlock();
  // Every repetition jumps here. With a pre-test that is the condition block, so the test is
  // evaluated again each time round, also after a post-test that failed.
  llvm::BasicBlock* head = conditionBlock != nullptr ? conditionBlock : bodyBlock;
  builder().CreateBr(head);
  if (conditionBlock != nullptr) {
    builder().SetInsertPoint(conditionBlock);
    llvm::Value* condition = emitCondition(pre);
    destroyTemporaries();
    builder().CreateCondBr(condition, bodyBlock, exitBlock);
  }
  pushScope();
  TypedValue* exit = makeValue(kLoopExitCode, exitBlock);
  // EXITLOOP destroys held values from this mark on. If a WITH around the loop holds one value and
  // a SWITCH in the body holds another, the mark is 1 and only the inner value, entry 1, is
  // destroyed.
  loopHeldMarks[exitBlock] = heldTemporaries.size();
  defineLocalSymbol(kLoopExitName, exit);
  builder().SetInsertPoint(bodyBlock);
  emitStatement(body);
  if (!terminated()) {
    if (post != nullptr) {
      llvm::Value* condition = emitCondition(post, true);
      destroyTemporaries();
      builder().CreateCondBr(condition, exitBlock, head);  // ends when the test holds
    } else {
      destroyTemporaries();
      builder().CreateBr(head);
    }
  }
  popScope();
  loopHeldMarks.erase(exitBlock);
  builder().SetInsertPoint(exitBlock);
}

// The target travels as a symbol whose value is the exit block itself. All destructor calls come
// before the branch, since nothing may follow a terminator.
void Types::emitExitLoop(void*) {
  TypedValue* exit = lookupName(kLoopExitName);
  auto* exitBlock = exit == nullptr ? nullptr : llvm::dyn_cast_or_null<llvm::BasicBlock>(exit->value);
  if (exitBlock == nullptr) {
    report(2, "not inside loop, ignoring.");
    return;
  }
  destroyTemporaries();
  if (auto mark = loopHeldMarks.find(exitBlock); mark != loopHeldMarks.end()) destroyHeldTemporariesFrom(mark->second, nullptr);
  builder().CreateBr(exitBlock);
}

// The switch value and the values of all CASEs are computed in the dispatch code, before the first
// test; each body gets blocks of its own. The tests are emitted last, once every target block
// exists.
void Types::emitSwitch(void* node) {
  TypedValue* value = emitOperand(nodeChild(node, 0));
  const size_t heldMark = heldTemporaries.size();
  holdTemporary(value);  // alive until the end block
  llvm::BasicBlock* dispatch = builder().GetInsertBlock();
  llvm::BasicBlock* endBlock = newBlock();
  llvm::BasicBlock* defaultBlock = nullptr;
  std::vector<std::pair<TypedValue*, llvm::BasicBlock*>> cases;
  bool allIntegerConstants = true;

  const auto emitPart = [&](void* statements) {
    llvm::BasicBlock* block = newBlock(endBlock);
    pushScope();
    builder().SetInsertPoint(block);
    emitStatement(statements);
    if (!terminated()) {
      destroyTemporaries();
      builder().CreateBr(endBlock);
    }
    popScope();
    return block;
  };

  const int32_t count = nodeChildCount(node);
  for (int32_t i = 1; i < count; ++i) {
    void* part = nodeChild(node, i);
    const int32_t type = nodeType(part);
    if (type == TOK_ELSE) {
      defaultBlock = emitPart(nodeChild(part, 0));
    } else if (type == TOK_CASE) {
      // emitPart left the builder in a body, so it has to return to the dispatch code before the
      // next CASE values are emitted.
      builder().SetInsertPoint(dispatch);
      std::vector<TypedValue*> values;
      collectValues(nodeChild(part, 0), values, false);
      // A guarded access in a case value ends the block it started in.
      dispatch = builder().GetInsertBlock();
      for (TypedValue* caseValue : values) {
        holdTemporary(caseValue);  // the tests below still read it
        if (caseValue == nullptr || !llvm::isa_and_nonnull<llvm::ConstantInt>(caseValue->value)) allIntegerConstants = false;
      }
      llvm::BasicBlock* block = emitPart(nodeChild(part, 1));
      for (TypedValue* caseValue : values) cases.emplace_back(caseValue, block);
    }
  }
  if (defaultBlock == nullptr) {
    defaultBlock = newBlock(endBlock);
    builder().SetInsertPoint(defaultBlock);
    destroyTemporaries();
    builder().CreateBr(endBlock);
  }
  builder().SetInsertPoint(dispatch);

  // A real switch value is compared as a real: the tests below, not a
  // switch instruction on its truncated value.
  const bool integerValue = value != nullptr && isInteger(value->code);
  // All values are brought to one integer type first. An int32 value with a uint64 literal is
  // compared as int64, so -1 is sign-extended and keeps its meaning. Without any CASE the
  // instruction has just its default target.
  if (allIntegerConstants && integerValue) {
    TypeCode compareType = value->code;
    for (const auto& entry : cases) compareType = isInteger(entry.first->code) ? commonType(compareType, entry.first->code) : kTypeInt64;
    if (!isInteger(compareType)) compareType = kTypeInt64;
    TypedValue* switched = convertValue(value, compareType);
    llvm::SwitchInst* instruction = builder().CreateSwitch(switched->value, defaultBlock, static_cast<unsigned>(cases.size()));
    std::vector<llvm::ConstantInt*> added;
    for (const auto& [caseValue, block] : cases) {
      TypedValue* converted = convertValue(caseValue, compareType);
      auto* constant = converted == nullptr ? nullptr : llvm::dyn_cast<llvm::ConstantInt>(converted->value);
      // LLVM allows each case value once. Equal ConstantInts of one type are the same object, so
      // comparing pointers is enough, even for a uint8 1 and a uint64 1 once both are converted.
      if (constant == nullptr || std::find(added.begin(), added.end(), constant) != added.end()) continue;
      added.push_back(constant);  // the first CASE naming a value wins
      instruction->addCase(constant, block);
    }
  } else if (cases.empty() || value == nullptr) {
    builder().CreateBr(defaultBlock);
  } else {
    // Builds a chain of tests in source order: a failed test falls to a new block with the next
    // one, the last to the default block. Three values need two extra blocks.
    for (size_t i = 0; i < cases.size(); ++i) {
      TypedValue* equal = emitCompare(value, cases[i].first, kOpEqual);
      destroyTemporaries();
      const bool last = i + 1 == cases.size();
      llvm::BasicBlock* next = last ? defaultBlock : newBlock();
      // A comparison that gives no i1 counts as not equal and goes on to the next test.
      if (equal == nullptr || !equal->value->getType()->isIntegerTy(1)) {
        builder().CreateBr(next);
      } else {
        builder().CreateCondBr(equal->value, cases[i].second, next);
      }
      if (!last) builder().SetInsertPoint(next);
    }
  }
  builder().SetInsertPoint(endBlock);
  releaseHeldTemporaries(heldMark);
}

// Names without a value of their own share the last one: three names and one value all stand for
// that value. Surplus values get no name but are held and released like the others.
void Types::emitWith(void* node) {
  void* ids = nodeChild(node, 0);
  std::vector<TypedValue*> values;
  collectValues(nodeChild(node, 1), values, false);
  const int32_t names = nodeChildCount(ids);
  if (static_cast<int32_t>(values.size()) > names) report(2, "one or more values on RHS discarded.");
  // Keeps back() valid in the next step; the names are then defined without a value.
  if (values.empty()) values.push_back(nullptr);
  while (static_cast<int32_t>(values.size()) < names) values.push_back(values.back());
  // The names stand for these values for the whole block: the body's
  // statements must not destroy them.
  const size_t heldMark = heldTemporaries.size();
  for (TypedValue* value : values) holdTemporary(value);
  pushScope();
  for (int32_t i = 0; i < names; ++i) defineLocalSymbol(nodeTextLower(nodeChild(ids, i)), values[static_cast<size_t>(i)]);
  emitStatement(nodeChild(node, 2));
  popScope();
  releaseHeldTemporaries(heldMark);
}

// Only the first value is returned; any others are evaluated and their temporaries destroyed.
void Types::emitReturn(void* node) {
  if (terminated()) {
    report(2, "method already has return statement, ignoring.");
    return;
  }
  std::vector<TypedValue*> values;
  if (nodeChildCount(node) > 0) collectValues(nodeChild(node, 0), values, false);
  const TypeDescriptor* function = currentFunction == nullptr ? nullptr : typeDescriptor(currentFunction->code);
  const TypeCode resultType = function == nullptr ? kTypeVoid : function->returnCode;
  llvm::Type* resultLlvm = builder().GetInsertBlock()->getParent()->getReturnType();
  if (!values.empty()) {
    if (resultType == kTypeVoid || resultLlvm->isVoidTy()) {
      report(2, "method has no return type, ignoring.");
      destroyTemporaries();
      destroyHeldTemporariesFrom(0, nullptr);
      builder().CreateRetVoid();
      return;
    }
    // Converted before anything is destroyed, because the conversion may still read a temporary.
    TypedValue* result = convertValue(values.front(), resultType);
    if (result != nullptr) {
      // The returned string or var must survive the statement's end.
      std::erase_if(temporaries, [result](TypedValue* t) { return t != nullptr && t->value == result->value; });
    }
    destroyTemporaries();
    // RETURN leaves every enclosing WITH and SWITCH at once, hence mark 0. The result is spared,
    // since it may be a held value, such as a name bound by WITH.
    destroyHeldTemporariesFrom(0, result);
    // The returned value must have exactly the function's LLVM type, so anything else is replaced
    // by its zero.
    if (result == nullptr || result->value == nullptr || result->value->getType() != resultLlvm) {
      builder().CreateRet(llvm::Constant::getNullValue(resultLlvm));
    } else {
      builder().CreateRet(result->value);
    }
    return;
  }
  if (resultType == kTypeVoid || resultLlvm->isVoidTy()) {
    destroyTemporaries();
    destroyHeldTemporariesFrom(0, nullptr);
    builder().CreateRetVoid();
    return;
  }
  report(2, "no return value, returning zero.");
  destroyTemporaries();
  destroyHeldTemporariesFrom(0, nullptr);
  builder().CreateRet(llvm::Constant::getNullValue(resultLlvm));
}

}  // namespace quarix
