// Types: variables, LOCAL and CONSTANT declarations, assignments, ++ and --,
// PROPERTY initialisation, member reset, DELETE, PRINT/PRINTLN and RAISE.
#include <cstdint>
#include <cstring>

#include <llvm/IR/Constants.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Module.h>

#include "compiler/grammar/token_types.h"
#include "compiler/jit/jit.h"
#include "script/operator_code.h"
#include "compiler/codegen/types.h"
#include "support/memory.h"

namespace quarix {
namespace {

// Emits LLVM IR for statements that declare, change, print, delete or raise. Targets are resolved
// to typed addresses and the right-hand sides to typed values, the value list is fitted to the
// number of targets, and each pair is then stored: scalars by a plain store after conversion,
// aggregates by a runtime function looked up by name. The methods share the JIT's single IR
// builder, so the order in which they call each other is the order of the emitted code.
// Assignments and increments also share pendingOnSetCalls, cleared at their start and emitted
// after the store.
llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

// Whether a slot of this type can be given a zero value.
bool hasZeroValue(llvm::Type* type) {
  // LLVM has no null constant for void, function or opaque struct types, so callers must ask here
  // before getNullValue.
  if (type->isVoidTy() || type->isFunctionTy()) return false;
  if (auto* structType = llvm::dyn_cast<llvm::StructType>(type)) return !structType->isOpaque();
  return true;
}

}  // namespace

// Fits the list to the targets: extra values are cut and a short list repeats its last one, so
// values 1, 2 for four targets become 1, 2, 2, 2. The repeated entry is the same TypedValue, so
// its expression is emitted only once. An empty list is filled with nulls, which callers read as
// "no value"; with zero targets one null still remains.
void Types::completeValueList(std::vector<TypedValue*>& values, size_t targets, bool reportDiscarded) {
  if (values.size() > targets) {
    if (reportDiscarded) report(2, "one or more values on RHS discarded.");
    values.resize(targets);
  }
  if (values.empty()) values.push_back(nullptr);
  while (values.size() < targets) values.push_back(values.back());
}

void Types::emitPendingOnSetCalls() {
  // The list is taken out first, so that anything queued while these calls are emitted cannot
  // disturb the loop.
  auto calls = std::move(pendingOnSetCalls);
  pendingOnSetCalls.clear();
  for (auto& [onSet, object] : calls) emitCall(onSet, {object});
}

// Returns the address of the new variable, typed as a pointer to code, or null when the type has
// no LLVM form or no place can be made. Inside a function it is a stack slot; otherwise it is a
// module global.
TypedValue* Types::createVariable(TypeCode code, const std::string& name) {
  llvm::Type* type = llvmType(code);
  if (type == nullptr) return nullptr;
  const TypeCode pointer = pointerTypeOfCode(code);
  if (inFunction && !allocaPoints.empty()) {
    // All slots sit at the top of the entry block and start at zero once per call.
    llvm::Instruction* point = allocaPoints.back();
    // Inserted at the saved point and not at the builder's position, so a declaration inside a
    // loop neither grows the stack nor is cleared again on each pass.
    auto* slot = new llvm::AllocaInst(type, 0, name, point->getIterator());
    if (type->isArrayTy()) {
      // One store of a large zero aggregate is more than instruction
      // selection can take: arrays are cleared by a memset.
      llvm::IRBuilder<> atPoint(point);
      atPoint.CreateMemSet(slot, atPoint.getInt8(0), typeSize(code), slot->getAlign());
    } else if (hasZeroValue(type)) {
      new llvm::StoreInst(llvm::Constant::getNullValue(type), slot, point->getIterator());
    }
    return makeValue(pointer, slot);
  }
  // A module global: the JIT's data sections are collector roots, so every
  // global that holds a collected reference stays reachable.
  if (TypedValue* existing = findGlobalSymbol(name); existing != nullptr && existing->code == kTypeNone) {
    // The name was already entered without a type; filling in that same entry gives the type to
    // everyone who holds it.
    existing->code = pointer;
    auto* global = llvm::dyn_cast_or_null<llvm::GlobalVariable>(existing->value);
    if (global != nullptr && global->getValueType() == type && hasZeroValue(type)) {
      // In LLVM a global without an initializer is only a declaration; setting one makes this
      // module define it.
      global->setInitializer(llvm::Constant::getNullValue(type));
    }
    return existing;
  }
  if (module == nullptr) return nullptr;
  if (typeSize(code) >= kLargeGlobalBytes) {
    // The JIT's data sections cannot hold a very large global: it lives on
    // the collected heap (scanned, never freed) and the name is bound to it.
    auto* global = new llvm::GlobalVariable(*module, type, false, llvm::GlobalValue::ExternalLinkage, nullptr, name);
    // The global has no initializer, so the module only refers to the name and bindLargeGlobal
    // must supply the address. On failure it is erased, so that no unresolved name is left behind.
    if (!bindLargeGlobal(global)) {
      global->eraseFromParent();
      return nullptr;
    }
    return makeValue(pointer, global);
  }
  llvm::Constant* zero = hasZeroValue(type) ? llvm::Constant::getNullValue(type) : nullptr;
  auto* global = new llvm::GlobalVariable(*module, type, false, llvm::GlobalValue::ExternalLinkage, zero, name);
  return makeValue(pointer, global);
}

bool Types::bindLargeGlobal(llvm::GlobalVariable* global) {
  const uint64_t bytes = Jit::instance().dataLayout().getTypeAllocSize(global->getValueType());
  // The size is computed in 64 bits; the bound is checked before the cast, which could cut it
  // short where size_t is narrower.
  void* storage = bytes <= SIZE_MAX / 2 ? gcMallocUncollectable(static_cast<size_t>(bytes)) : nullptr;
  if (storage == nullptr) {
    report(1, "not enough memory for the %llu bytes of '%s'.", static_cast<unsigned long long>(bytes),
           global->getName().str().c_str());
    return false;
  }
  // Gives the block the same zero start that other globals get from their initializer.
  std::memset(storage, 0, static_cast<size_t>(bytes));
  defineAbsoluteSymbol(global->getName().str(), storage);
  return true;
}

// Returns true only when the value has been stored; on false the caller must assign in the
// ordinary way. It applies when both sides are strings and the value is in the list of
// temporaries, compared by LLVM value because several TypedValues can wrap the same one.
bool Types::moveTemporaryString(TypedValue* address, TypedValue* value) {
  if (address == nullptr || value == nullptr || value->code != kTypeString) return false;
  if (componentType(address->code, 0) != kTypeString) return false;
  auto temporary = std::find_if(temporaries.begin(), temporaries.end(),
                                [value](TypedValue* t) { return t != nullptr && t->value == value->value; });
  // Beyond this check the entry is taken off the list, so that the cleanup of temporaries does not
  // touch a string the variable now holds. The emptiness test is emitted before that: if it fails,
  // the list is unchanged.
  if (temporary == temporaries.end()) return false;
  TypedValue* isEmpty = callByName("nt", false, kTypeBool, {value});
  if (isEmpty == nullptr || isEmpty->value == nullptr) return false;
  // The variable takes the temporary itself instead of a copy; the rest is
  // what "aS" does: an empty text is stored as null, the old string released.
  temporaries.erase(temporary);
  llvm::IRBuilder<>& b = builder();
  llvm::Type* type = llvmType(kTypeString);
  llvm::Value* none = llvm::Constant::getNullValue(type);
  // The old string must be read before the store below overwrites the only reference at hand.
  llvm::Value* old = b.CreateLoad(type, address->value);
  b.CreateStore(b.CreateSelect(isEmpty->value, none, value->value), address->value);
  // The two selects are opposites: for an empty text the variable gets null and the temporary goes
  // to this call, otherwise the variable gets the temporary and the call gets null.
  callByName("D1", false, kTypeVoid, {makeValue(kTypeString, b.CreateSelect(isEmpty->value, value->value, none))});
  callByName("D1", false, kTypeVoid, {makeValue(kTypeString, old)});
  return true;
}

// Works in two passes: all variables are created and their names defined before the first value is
// emitted. An initialiser is therefore emitted with the new names already in scope.
void Types::emitLocal(void* node) {
  void* declarations = nodeChild(node, 0);
  const int32_t count = nodeChildCount(declarations);
  std::vector<TypedValue*> variables;
  for (int32_t i = 0; i < count; ++i) {
    void* declaration = nodeChild(declarations, i);
    const std::string name = nodeTextLower(declaration);
    TypedValue* variable = createVariable(typeCodeOfTypeNode(nodeChild(declaration, 0)), name);
    if (variable != nullptr) defineLocalSymbol(name, variable);
    // A failed variable is kept as null, so that values and variables still match by index.
    variables.push_back(variable);
  }
  if (nodeChildCount(node) <= 1) return;  // no values: every variable keeps its zero
  std::vector<TypedValue*> values;
  collectValues(nodeChild(node, 1), values, false);
  completeValueList(values, variables.size(), true);
  for (size_t i = 0; i < variables.size(); ++i) {
    TypedValue* variable = variables[i];
    TypedValue* value = values[i];
    if (variable == nullptr || value == nullptr) continue;
    const TypeCode target = componentType(variable->code, 0);
    if (isAggregate(target)) {
      if (!moveTemporaryString(variable, value)) callByName("aS", false, kTypeVoid, {variable, value});
      continue;
    }
    // If the conversion fails, this variable keeps its zero and the loop goes on with the next
    // one.
    if (TypedValue* converted = convertValue(value, target); converted && converted->value) {
      builder().CreateStore(converted->value, variable->value);
    }
  }
}

// A constant gets no slot: its name is bound directly to the LLVM constant, under the value's own
// type code. Unlike in emitLocal, the values are collected before any name is defined, so one
// constant of a statement cannot be used in the value of another.
void Types::emitConstantStatement(void* node) {
  void* declarations = nodeChild(node, 0);
  const int32_t count = nodeChildCount(declarations);
  std::vector<TypedValue*> values;
  const bool hasValues = nodeChildCount(node) > 1;
  if (hasValues) collectValues(nodeChild(node, 1), values, false);
  completeValueList(values, static_cast<size_t>(count), true);
  for (int32_t i = 0; i < count; ++i) {
    void* declaration = nodeChild(declarations, i);
    const std::string name = nodeTextLower(declaration);
    const TypeCode code = typeCodeOfTypeNode(nodeChild(declaration, 0));
    TypedValue* value = values[static_cast<size_t>(i)];
    // Null comes from a statement without values or from an expression that gave none; the
    // constant is then the zero of its type.
    if (value == nullptr) {
      llvm::Type* type = llvmType(code);
      if (type != nullptr && hasZeroValue(type)) defineLocalSymbol(name, makeValue(code, llvm::Constant::getNullValue(type)));
      continue;
    }
    TypedValue* converted = convertValue(value, code);
    // The value may be an expression, as long as it has been folded to an LLVM constant by now;
    // anything that needs an instruction is refused.
    if (converted == nullptr || !llvm::isa_and_nonnull<llvm::Constant>(converted->value)) {
      report(1, "non constant value on RHS.");
      continue;
    }
    // Only the innermost scope counts: a constant may hide an outer name, while a second one in
    // the same scope is ignored and the first value stays.
    if (lookupInnermostScope(name) != nullptr) {
      report(2, "constant '%s' redefinition, ignored.", name.c_str());
      continue;
    }
    defineLocalSymbol(name, converted);
  }
}

// Emits all values, then all target addresses, then the stores from left to right. No store thus
// comes between the evaluation of two right-hand sides.
void Types::emitAssignment(void* node, int32_t op) {
  // Drops calls left over from a statement that stopped on an error before emitting them.
  pendingOnSetCalls.clear();
  // True means the statement has been dealt with, so only the on-set calls remain.
  if (op == kOpAssign && emitSelfAppend(node)) {
    emitPendingOnSetCalls();
    return;
  }
  void* targetList = nodeChild(node, 0);
  std::vector<TypedValue*> values;
  collectValues(nodeChild(node, 1), values, false);
  const size_t targetCount = static_cast<size_t>(std::max(0, nodeChildCount(targetList)));
  // Reported here, before the targets are emitted, which is why completeValueList is told below
  // not to report it again.
  if (values.size() > targetCount) report(2, "one or more values on RHS discarded.");
  std::vector<TypedValue*> addresses;
  for (size_t i = 0; i < targetCount; ++i) {
    addresses.push_back(emitNameExpression(nodeChild(targetList, static_cast<int32_t>(i)), nullptr, true));
  }
  completeValueList(values, targetCount, false);
  for (size_t i = 0; i < targetCount; ++i) assignValue(addresses[i], values[i], op);
  // Comes after all the stores, so the called methods see the new values.
  emitPendingOnSetCalls();
}

// Whether two targets are the same variable or member path: names, SELF
// and dots only, whose evaluation does nothing but find the place.
bool Types::sameNamePath(void* a, void* b) {
  if (a == nullptr || b == nullptr) return false;
  const int32_t token = nodeType(a);
  if (token != nodeType(b)) return false;
  switch (token) {
    // Names are compared in lower case, so Title and title are the same variable.
    case IDENTIFIER: return nodeTextLower(a) == nodeTextLower(b);
    case TOK_SELF: return true;
    case TOK_DOT: return sameNamePath(nodeChild(a, 0), nodeChild(b, 0)) && sameNamePath(nodeChild(a, 1), nodeChild(b, 1));
    // Indexes, calls and other forms do not count as equal, even when written alike.
    default: return false;
  }
}

// Handles target = target + value with one target and one value, so that a string can grow in
// place. False is returned only before anything has been emitted, which lets the general path
// start afresh. After that the result is true even on failure, because a second attempt would emit
// the operands twice.
bool Types::emitSelfAppend(void* node) {
  void* targetList = nodeChild(node, 0);
  void* valueList = nodeChild(node, 1);
  if (nodeChildCount(targetList) != 1 || valueList == nullptr || nodeType(valueList) == TOK_PREFIX_POSTFIX ||
      nodeChildCount(valueList) != 1) {
    return false;
  }
  void* sum = nodeChild(valueList, 0);
  void* target = nodeChild(targetList, 0);
  // Only the direct left operand is compared: in (s + a) + b that operand is itself a sum, so the
  // statement takes the general path.
  if (nodeType(sum) != TOK_PLUS || !sameNamePath(target, nodeChild(sum, 0))) return false;
  // The same order as the general path: the left operand, the right one,
  // then the target.
  TypedValue* left = emitOperand(nodeChild(sum, 0));
  // A changed counter after the right operand shows that its code contains script calls.
  const uint64_t scriptCallsBefore = scriptCallsEmitted_;
  TypedValue* right = emitOperand(nodeChild(sum, 1));
  if (left == nullptr || right == nullptr) return true;
  // Script code run for the right side may change the target or hand its
  // string back to the pool: the left side is then a copy taken when it
  // was read.
  if (scriptCallsEmitted_ != scriptCallsBefore) left = copyStringWhereRead(left);
  if (left == nullptr) return true;
  TypedValue* address = emitNameExpression(target, nullptr, true);
  if (address == nullptr || address->value == nullptr) return true;
  // A parameter's string is the caller's: it takes the general path, which
  // gives the method a copy of its own first.
  const bool stringPlace = isPointer(address->code) && componentType(address->code, 0) == kTypeString &&
                           !llvm::isa<llvm::Argument>(address->value);
  // The right side need not be a string itself; it is enough that its common type with a string is
  // string, and it is then converted to text.
  if (stringPlace && left->code == kTypeString && commonType(kTypeString, right->code) == kTypeString) {
    if (TypedValue* text = convertValue(right, kTypeString); text != nullptr && text->value != nullptr) {
      // `left` is what the + read: the runtime appends in place when the
      // variable still holds it.
      callByName("pS", false, kTypeVoid, {address, left, text});
      return true;
    }
  }
  // Everything else that matched the pattern, such as n = n + 1 on numbers, ends here and reuses
  // the operands already emitted.
  assignValue(address, combineOperands(left, right, kOpAdd), kOpAssign);
  return true;
}

// Returns text unchanged unless it is a string that comes straight from a load; only then is there
// a place in memory that later code could change.
TypedValue* Types::copyStringWhereRead(TypedValue* text) {
  auto* read = llvm::dyn_cast_or_null<llvm::LoadInst>(text->value);
  if (text->code != kTypeString || read == nullptr) return text;
  llvm::IRBuilder<>& b = builder();
  // The guard puts the builder back where it was when the method returns.
  llvm::IRBuilderBase::InsertPointGuard keep(b);
  // Directly after the load, and so ahead of the right operand's code, which has already been
  // emitted.
  b.SetInsertPoint(read->getParent(), std::next(read->getIterator()));
  // text + "" is a new string with the same text.
  return callByName(std::string(operatorName(kOpAdd)), false, kTypeString,
                    {text, makeValue(kTypeString, llvm::Constant::getNullValue(llvmType(kTypeString)))});
}

// Stores value at address, or combines it with the old content first when op is a compound
// operator. An error, a null or a failed conversion leaves the target without a store.
void Types::assignValue(TypedValue* address, TypedValue* value, int32_t op) {
  if (address == nullptr || value == nullptr || address->value == nullptr) return;
  if (!isPlace(address)) {
    // A call's result or a type name: nothing to store into.
    report(1, "invalid value for %s.", "assignment");
    return;
  }
  if (op == kOpSubAssign && isUnsignedInteger(value->code)) {
    value = convertValue(value, signedCounterpart(value->code));
    if (value == nullptr) return;
  }
  // Must come before address->code is read, because a parameter is given a local of its own here.
  // A non-null result is the current value and saves the load below.
  TypedValue* current = localizeArgument(address);
  const TypeCode target = componentType(address->code, 0);
  if (isAggregate(target)) {
    // Only a plain assignment may take over the temporary; a compound operator needs the old
    // content and goes to the function named after the operator.
    if (op == kOpAssign && moveTemporaryString(address, value)) return;
    callByName(std::string(operatorName(op)), false, kTypeVoid, {address, value});
    return;
  }
  // Conversion comes before the arithmetic, so the operation runs in the target's type: an INT32
  // target multiplied by 2.5 is multiplied by the integer that 2.5 converts to.
  TypedValue* converted = convertValue(value, target);
  if (converted == nullptr || converted->value == nullptr) return;
  llvm::Value* result = converted->value;
  if (op != kOpAssign) {
    llvm::Type* type = llvmType(target);
    llvm::Value* old = current ? current->value : builder().CreateLoad(type, address->value);
    const bool real = isReal(target);
    llvm::IRBuilder<>& b = builder();
    switch (op) {
      case kOpAddAssign: result = real ? b.CreateFAdd(old, result) : b.CreateAdd(old, result); break;
      case kOpSubAssign: result = real ? b.CreateFSub(old, result) : b.CreateSub(old, result); break;
      case kOpMulAssign: result = real ? b.CreateFMul(old, result) : b.CreateMul(old, result); break;
      case kOpDivAssign:
        // LLVM uses the same add, sub and mul for signed and unsigned integers but different
        // divisions, so signedness matters only here.
        result = real ? b.CreateFDiv(old, result) : emitIntegerDivision(old, result, true, isUnsignedInteger(target));
        break;
      case kOpAndAssign:
      case kOpOrAssign:
        // LLVM's and/or work on integers; returning here skips the store, so the target keeps its
        // value.
        if (real || !type->isIntegerTy()) {
          report(1, "illegal operation.");
          return;
        }
        result = op == kOpAndAssign ? b.CreateAnd(old, result) : b.CreateOr(old, result);
        break;
      default: return;
    }
  }
  builder().CreateStore(result, address->value);
}

// Any op other than kOpSub counts as an increment.
void Types::emitIncrement(void* node, int32_t op) {
  const char* what = op == kOpSub ? "decrement" : "increment";
  pendingOnSetCalls.clear();
  TypedValue* address = emitNameExpression(nodeChild(node, 0), nullptr, true);
  // Only a place can change: a call's result (a string, say) is a value; a
  // parameter becomes a local of its own below.
  if (address == nullptr || address->value == nullptr || !isPlace(address)) {
    report(1, "invalid value for %s.", what);
    return;
  }
  // As in assignValue, this has to precede the reading of address->code and address->value.
  TypedValue* current = localizeArgument(address);
  const TypeCode target = componentType(address->code, 0);
  if (isAggregate(target)) {
    callByName(op == kOpSub ? "mI" : "pL", false, kTypeVoid, {address, convertValue(convertValue(oneValue, kTypeUint64), target)});
    return;
  }
  llvm::Value* storage = address->value;
  // A function or a parameter can also have pointer type in LLVM, so the pointer test alone would
  // not prove that this is a variable's storage.
  if (llvm::isa<llvm::Argument>(storage) || llvm::isa<llvm::Function>(storage) || llvm::isa<llvm::ConstantInt>(storage) ||
      llvm::isa<llvm::ConstantFP>(storage) || !storage->getType()->isPointerTy()) {
    report(1, "invalid value for %s.", what);
    return;
  }
  TypedValue* one = convertValue(oneValue, target);
  llvm::Type* type = llvmType(target);
  if (one == nullptr || one->value == nullptr || type == nullptr) return;
  llvm::IRBuilder<>& b = builder();
  llvm::Value* old = current ? current->value : b.CreateLoad(type, storage);
  llvm::Value* result = nullptr;
  if (isReal(target)) {
    result = op == kOpSub ? b.CreateFSub(old, one->value) : b.CreateFAdd(old, one->value);
  } else if (type->isIntegerTy()) {
    // Plain add and sub wrap around: an INT32 of 2147483647 becomes -2147483648.
    result = op == kOpSub ? b.CreateSub(old, one->value) : b.CreateAdd(old, one->value);
  } else {
    // Neither real nor integer, for example an object reference, which is a pointer in LLVM.
    report(1, "invalid value for %s.", what);
    return;
  }
  b.CreateStore(result, storage);
  emitPendingOnSetCalls();
}

// The second child is either a list of values or a statement. With values, each member gets its
// own, the last one repeating; without them every entry is null, the members are set to zero and
// the statement, if present, is emitted afterwards.
void Types::emitProperty(void* node) {
  void* declarations = nodeChild(node, 0);
  void* second = nodeChild(node, 1);
  // A missing second child has node type 0 and so counts as the form without values.
  const bool valueForm = nodeType(second) == TOK_EXPRS;
  const int32_t count = nodeChildCount(declarations);
  std::vector<TypedValue*> values;
  if (valueForm) {
    collectValues(second, values, false);
    if (values.size() > static_cast<size_t>(count)) report(2, "one or more values on RHS discarded.");
  }
  TypedValue* self = lookupName("self");
  std::vector<TypedValue*> members;
  for (int32_t i = 0; i < count; ++i) {
    // Without self, or for an unknown member, the entry is null; it holds its position so that the
    // values still line up.
    members.push_back(self ? memberByNode(nodeChild(declarations, i), self) : nullptr);
  }
  completeValueList(values, members.size(), false);
  for (size_t i = 0; i < members.size(); ++i) {
    TypedValue* member = members[i];
    TypedValue* value = values[i];
    if (member == nullptr || member->value == nullptr) continue;
    if (value != nullptr) {
      const TypeCode target = isMap(member->code) ? member->code : componentType(member->code, 0);
      TypedValue* converted = convertValue(value, target);
      if (converted == nullptr) continue;
      if (isAggregate(target)) {
        callByName("aS", false, kTypeVoid, {member, converted});
      } else if (converted->value != nullptr) {
        builder().CreateStore(converted->value, member->value);
      }
    } else if (isPointer(member->code)) {
      // The zero to store has the type of the member's content, not that of its address; a member
      // whose code is no pointer is left alone.
      llvm::Type* type = llvmType(componentType(member->code, 0));
      if (type != nullptr && hasZeroValue(type)) builder().CreateStore(llvm::Constant::getNullValue(type), member->value);
    }
  }
  if (!valueForm && second != nullptr) emitStatement(second);
}

void Types::emitMemberReset(void* node) {
  TypedValue* self = lookupName("self");
  if (self == nullptr) return;
  TypedValue* member = memberByName(nodeTextLower(nodeChild(node, 0)), self, false);
  // An unknown member, or one that is not an address, is passed over without a message.
  if (member == nullptr || member->value == nullptr || !isPointer(member->code)) return;
  llvm::Type* type = llvmType(componentType(member->code, 0));
  if (type != nullptr && hasZeroValue(type)) builder().CreateStore(llvm::Constant::getNullValue(type), member->value);
}

bool Types::isPlace(const TypedValue* address) const {
  // A parameter counts although it may be a bare value, because localizeArgument gives it a slot
  // before the store. The LLVM value must not be null: isa does not accept that.
  return isPointer(address->code) || llvm::isa<llvm::Argument>(address->value);
}

// Needs two pointer levels: the address of a variable that itself holds a pointer to a class. The
// address of an INT32 fails at the second level, and that of a reference to a non-class type fails
// at the kind.
bool Types::isObjectReferenceAddress(TypeCode code) const {
  if (!isPointer(code)) return false;
  const TypeCode reference = componentType(code, 0);
  if (!isPointer(reference)) return false;
  const TypeDescriptor* target = typeDescriptor(componentType(reference, 0));
  return target != nullptr && target->kind == TypeKind::klass;
}

void Types::emitDelete(void* node) {
  std::vector<TypedValue*> addresses;
  // The last argument asks for addresses instead of values, since the check below and the call
  // both work on the variable that holds the reference.
  collectValues(nodeChild(node, 0), addresses, true);
  const TypeDescriptor* functor = gcfreeFunction ? typeDescriptor(gcfreeFunction->code) : nullptr;
  for (TypedValue* address : addresses) {
    if (address == nullptr || address->value == nullptr || !address->value->getType()->isPointerTy()) continue;
    if (!isObjectReferenceAddress(address->code)) {
      // The collector would take a number or a text for an object.
      report(1, "DELETE needs an object reference.");
      continue;
    }
    // An LLVM call can only name a function of its own module, hence the lookup for the current
    // one.
    if (llvm::Function* gcfree = calleeInCurrentModule(functor)) {
      builder().CreateCall(gcfree->getFunctionType(), gcfree, {address->value})->setDoesNotThrow();
    }
  }
}

void Types::emitPrint(void* node) {
  std::vector<TypedValue*> values;
  collectValues(nodeChild(node, 0), values, false);
  // Expressions that gave no value are dropped and the remaining ones are still printed.
  std::erase(values, nullptr);
  if (!values.empty()) callByName("print", true, kTypeVoid, values);
  // Comes after the call, whose arguments may be temporary strings.
  destroyTemporaries();
}

void Types::emitPrintln(void* node) {
  std::vector<TypedValue*> values;
  collectValues(nodeChild(node, 0), values, false);
  std::erase(values, nullptr);
  // Unlike emitPrint, this is called even with no values, so a bare PRINTLN still has its effect.
  callByName("println", true, kTypeVoid, values);
  destroyTemporaries();
}

// Accepts two forms and brings them to one argument list with the object first: both obj.ev(1) and
// ev(obj, 1) end up as obj, 1.
void Types::emitRaise(void* node) {
  void* path = nodeChild(node, 0);
  void* call = nullptr;
  std::vector<TypedValue*> arguments;
  if (nodeType(path) == TOK_LPAREN) {
    call = path;
  } else if (nodeChildCount(path) == 2 && nodeType(nodeChild(path, 1)) == TOK_LPAREN) {
    call = nodeChild(path, 1);
    TypedValue* receiver = emitNameExpression(nodeChild(path, 0), nullptr, true);
    // The receiver was emitted as an address; it is loaded to get the object reference, while an
    // array stays an address.
    if (receiver != nullptr && isNotArray(componentType(receiver->code, 0))) receiver = loadValue(receiver);
    arguments.push_back(receiver);
  } else {
    report(1, "can only raise methods.");
    return;
  }
  const std::string name = nodeTextLower(nodeChild(call, 0));
  if (void* list = nodeChild(call, 1)) {
    for (int32_t i = 0; i < nodeChildCount(list); ++i) arguments.push_back(emitExpression(nodeChild(list, i)));
  }
  TypedValue* object = arguments.empty() ? nullptr : arguments.front();
  const TypeDescriptor* owner = object ? typeDescriptor(componentType(object->code, 0)) : nullptr;
  // The first argument must be a pointer to a class, whichever form was written; ev(1) is refused
  // here.
  if (object == nullptr || !isPointer(object->code) || owner == nullptr || owner->kind != TypeKind::klass) {
    report(1, "can only raise object methods.");
    return;
  }
  // A match found at compile time ends the work. Otherwise the lower-cased name goes in front and
  // the generic function is called with "ev", obj, 1.
  if (eventOverloadByName(const_cast<TypeDescriptor*>(owner), name, false, kAnyResult, arguments) != nullptr) return;
  arguments.insert(arguments.begin(), cstrLiteral(name));
  callByName("raise", true, kTypeVar, arguments);
}

}  // namespace quarix
