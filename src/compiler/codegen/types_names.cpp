// Types: name expressions: identifiers, self, member paths through bases,
// value-type fields, calls by name, class constants and events.
#include <algorithm>
#include <utility>

#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>

#include "compiler/grammar/token_types.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/spare_slot.h"
#include "script/name_table.h"
#include "compiler/codegen/types.h"

namespace quarix {
namespace {

// Resolves the names in expressions to typed values and emits the address computations and loads
// they need. The left side of a dot is compiled first, as an address, and becomes the receiver in
// which the right side is looked up. Member and event lookups start by resetting memberPath and
// memberRootType_; recursive resolvers then add an index for each base and element, and
// memberPathAddress turns the path into one GEP, guarded where the object may be null. Raising an
// event picks the best overload, loads the stored handler and calls it if it is set. Hooks for
// assignments are collected in pendingOnSetCalls on the way.
llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

// The type keywords that stand for a type-only value.
struct TypeKeyword {
  int32_t token;
  TypeCode code;
};
constexpr TypeKeyword kTypeKeywords[] = {
    {TOK_BOOL, kTypeBool},     {TOK_INT8, kTypeInt8},     {TOK_INT16, kTypeInt16},   {TOK_INT32, kTypeInt32},
    {TOK_INT64, kTypeInt64},   {TOK_UINT8, kTypeUint8},   {TOK_UINT16, kTypeUint16}, {TOK_UINT32, kTypeUint32},
    {TOK_UINT64, kTypeUint64}, {TOK_REAL32, kTypeReal32}, {TOK_REAL64, kTypeReal64}, {TOK_STRING, kTypeString},
    {TOK_VAR, kTypeVar},       {TOK_COLOR, kTypeColor},
};

// The type code of the value a raise yields.
constexpr TypeCode kRaiseMarker = -61;

}  // namespace

// Callers that store through the name, or look for members in it, ask for the address; the others
// get the loaded value. A failed lookup passes through as null.
TypedValue* Types::nameResult(TypedValue* value, bool asAddress) {
  if (value == nullptr) return nullptr;
  return asAddress ? value : loadValue(value);
}

// The receiver is the object left of a dot and null for a free name. A token that is neither
// handled in the switch nor a type keyword gives null without a report.
TypedValue* Types::emitNameExpression(void* node, TypedValue* receiver, bool asAddress) {
  if (node == nullptr) return nullptr;
  const int32_t token = nodeType(node);
  switch (token) {
    case TOK_LPAREN: {
      // The receiver becomes the first argument of the call, so it follows the argument rule: a
      // fixed array stays an address, anything else is loaded.
      if (receiver != nullptr && !isArray(componentType(receiver->code, 0))) receiver = loadValue(receiver);
      return nameResult(emitCallNode(node, false, receiver), asAddress);
    }
    case TOK_LSQUARE: return emitIndexExpression(node, receiver, asAddress);
    case TOK_DOT: {
      // A left side that yields nothing leaves the whole access without a
      // value: the member is never looked up without its object.
      void* left = nodeChild(node, 0);
      // Asks for an address even when the whole expression is to be loaded, because the member's
      // address is computed from the object's.
      TypedValue* object = emitNameExpression(left, receiver, true);
      if (object == nullptr) return nullptr;
      // Remembers the left node for the hint in an error message, and only where the chain starts:
      // for key.escape it is the node of key, while a dot that already has a receiver sets null.
      // The outer node is put back afterwards, so a dot inside an index or an argument does not
      // disturb the one around it.
      void* const outerReceiver = std::exchange(dotReceiverNode_, receiver ? nullptr : left);
      TypedValue* member = emitNameExpression(nodeChild(node, 1), object, asAddress);
      dotReceiverNode_ = outerReceiver;
      return nameResult(member, asAddress);
    }
    case TOK_SELF: return nameResult(lookupName("self"), asAddress);
    case IDENTIFIER: {
      const std::string name = nodeTextLower(node);
      return nameResult(receiver ? resolveReceiverName(name, receiver, asAddress) : resolveFreeName(name), asAddress);
    }
    default: break;
  }
  for (const TypeKeyword& keyword : kTypeKeywords) {
    // Carries a type and a null LLVM value; emitOperand refuses such a value as an operand.
    if (keyword.token == token) return makeValue(keyword.code, nullptr);
  }
  return nullptr;
}

TypedValue* Types::resolveReceiverName(const std::string& name, TypedValue* receiver, bool asAddress) {
  // Only this, the first name looked up in the receiver, is the member of
  // the dot (not the names of an index or of arguments).
  void* const receiverNode = std::exchange(dotReceiverNode_, nullptr);
  // Constants come before members, so a constant hides a member of the same name. They need just
  // the receiver's type, which lets a class name without an object serve as receiver.
  if (TypedValue* constant = constantByName(name, receiver)) return constant;
  if (TypedValue* member = memberByName(name, receiver, asAddress)) return member;
  // The receiver was the address of a reference: look in the object.
  if (isPointer(receiver->code)) {
    if (TypedValue* member = memberByName(name, loadValue(receiver), asAddress)) return member;
  }
  report(2, "'%s' not defined.%s", name.c_str(), hiddenClassHint(receiverNode, name).c_str());
  return nullptr;
}

// key.escape in a handler whose parameter is named key: the class's
// constant was meant.
std::string Types::hiddenClassHint(void* receiverNode, const std::string& member) {
  if (receiverNode == nullptr || nodeType(receiverNode) != IDENTIFIER) return {};
  const std::string name = nodeTextLower(receiverNode);
  // The hint applies when the name is both a symbol and a class: resolveFreeName then picks the
  // symbol, and the class's constants are out of reach by that name.
  const TypeDescriptor* klass = lookupName(name) != nullptr ? findClass(name) : nullptr;
  if (klass == nullptr) return {};
  // The constant lookup reads nothing but the type code, so no LLVM value is needed here.
  TypedValue classValue{klass->code, nullptr};
  if (constantByName(member, &classValue) == nullptr) return {};
  return " (the name '" + name + "' here hides the class " + name + ")";
}

TypedValue* Types::resolveFreeName(const std::string& name) {
  if (TypedValue* symbol = lookupName(name)) return symbol;
  // While an #IF condition is compiled, names found nowhere count as 0.
  if (inHashIf) return zeroValue;
  // Tried after the symbols, so a variable hides a class of the same name. Inside an #IF condition
  // this line is not reached, and a class name counts as 0 as well.
  if (TypeDescriptor* klass = findClass(name)) return makeValue(klass->code, nullptr);
  report(2, "'%s' not defined.", name.c_str());
  return nullptr;
}

// Child 0 is the name and child 1, if present, the argument list. A receiver goes in front, so
// object.f(1) is resolved as f(object, 1).
TypedValue* Types::emitCallNode(void* node, bool resultRequired, TypedValue* receiver) {
  const std::string name = nodeTextLower(nodeChild(node, 0));
  std::vector<TypedValue*> arguments;
  if (receiver != nullptr) arguments.push_back(receiver);
  if (nodeChildCount(node) > 1) {
    std::vector<TypedValue*> values;
    collectValues(nodeChild(node, 1), values, false);
    for (TypedValue* value : values) {
      // An argument that failed to compile drops the call, before its type is read below.
      if (value == nullptr) return nullptr;
      // Fixed arrays are passed by address.
      arguments.push_back(isArray(componentType(value->code, 0)) ? value : loadValue(value));
    }
  }
  return callByName(name, true, resultRequired ? kAnyResultButVoid : kAnyResult, arguments);
}

TypedValue* Types::memberByName(const std::string& name, TypedValue* object, bool queue) {
  return memberById(internName(name), object, queue);
}

// Accepts both the address of an object and the object itself: the type behind the code is tried
// first, then the code's own type.
TypeDescriptor* Types::objectDescriptor(TypedValue* object) {
  if (TypeDescriptor* target = typeDescriptor(componentType(object->code, 0))) return target;
  return typeDescriptor(object->code);
}

TypedValue* Types::memberById(int32_t nameId, TypedValue* object, bool queue) {
  if (object == nullptr) return nullptr;
  TypeDescriptor* descriptor = objectDescriptor(object);
  if (descriptor == nullptr) return nullptr;
  // The leading 0 selects the record the pointer points at; later indices go into it. The root
  // type stays that of the starting class even when the member is found in a base, since the path
  // is counted from there.
  memberPath.assign(1, 0);
  memberRootType_ = descriptor->llvmType;
  return resolveMember(nameId, object, descriptor, queue);
}

// Records the hook and its object as one pair, once: assigning two members that share a hook on
// the same object leaves a single entry.
void Types::queueOnSet(TypedValue* onSet, TypedValue* object) {
  if (onSet == nullptr) return;
  // One object named twice in a target list is read twice from the same
  // variable: two loads of one address are the same object here, since the
  // targets are resolved before anything is stored.
  const auto sameObject = [](llvm::Value* a, llvm::Value* b) {
    if (a == b) return true;
    const auto* first = llvm::dyn_cast_or_null<llvm::LoadInst>(a);
    const auto* second = llvm::dyn_cast_or_null<llvm::LoadInst>(b);
    // Compares the places read from, not run-time values: two variables that happen to refer to
    // one object count as two objects and queue two entries.
    return first && second && first->getPointerOperand() == second->getPointerOperand() &&
           first->getType() == second->getType();
  };
  for (const auto& [native, target] : pendingOnSetCalls) {
    if (native == onSet && sameObject(target->value, object->value)) return;
  }
  pendingOnSetCalls.emplace_back(onSet, object);
}

// Needs a complete memberPath and an object that is a pointer at run time. A type without a value,
// or a member type that has no pointer type, gives null.
TypedValue* Types::memberPathAddress(TypedValue* object, TypeCode memberCode) {
  if (object->value == nullptr || memberRootType_ == nullptr || !object->value->getType()->isPointerTy()) {
    return nullptr;
  }
  const TypeCode pointer = pointerTypeOfCode(memberCode);
  if (pointer == kTypeNone) return nullptr;
  std::vector<llvm::Value*> indices;
  indices.reserve(memberPath.size());
  for (int32_t index : memberPath) indices.push_back(builder().getInt32(static_cast<uint32_t>(index)));
  llvm::Value* record = object->value;
  // The path {0, 1, 2} means element 2 of base 1 of the record. The GEP is not marked inbounds
  // because the record may be null here: the address is computed first and the test follows.
  llvm::Value* address = builder().CreateGEP(memberRootType_, record, indices);
  // A record that is a variable of its own (a value type's storage) is
  // never null; an object reference can be, before INSTANCE or after DELETE.
  if (llvm::isa<llvm::AllocaInst>(record) || llvm::isa<llvm::GlobalValue>(record)) return makeValue(pointer, address);
  // The receiver of the method being built was tested once at its entry.
  if (currentSelf != nullptr && record == currentSelf->value) return makeValue(pointer, address);
  // Tests the object and not the computed address: with a member at offset 8 a null object gives
  // address 8, which would pass for a valid pointer.
  llvm::Value* present = builder().CreateIsNotNull(record);
  return makeValue(pointer, guardAddress(present, address, memberCode, static_cast<int32_t>(SpareReason::nullMember)));
}

// Searches the class's own members, then its fields, then its bases, each from the last to the
// first, so a later declaration hides an earlier one and a derived class hides its bases. On a hit
// memberPath stays extended, as the address is built from it.
TypedValue* Types::resolveMember(int32_t nameId, TypedValue* object, TypeDescriptor* descriptor, bool queue) {
  if (object == nullptr || descriptor == nullptr) return nullptr;
  for (size_t i = descriptor->members.size(); i-- > 0;) {
    MemberRecord* member = descriptor->members[i];
    // Events are left to resolveEventMember, and a member without a place in the record has no
    // element to address.
    if (member->nameId != nameId || member->isEvent || !member->inRecord) continue;
    // The get hook is emitted ahead of the address, so it runs before a load through it. It is
    // emitted for a member about to be assigned as well.
    if (member->onGet != nullptr) emitCall(member->onGet, {object});
    if (queue) queueOnSet(member->onSet, object);
    // A member's number is not its element: bases take elements in the same record, so the number
    // has to be translated.
    memberPath.push_back(recordElementOf(*descriptor, i));
    return memberPathAddress(object, member->code);
  }
  for (size_t i = descriptor->fields.size(); i-- > 0;) {
    MemberRecord* field = descriptor->fields[i];
    if (field->nameId != nameId) continue;
    if (!field->indexPath.empty()) return fieldAddress(field, object, descriptor, queue);
    // Fields without an index path produce their own code. The address form needs an object that
    // is itself an address; otherwise a value is computed, which cannot be stored through.
    if (isPointer(object->code) && field->addressEmitter != nullptr) return field->addressEmitter(*this, object);
    return field->valueEmitter ? field->valueEmitter(*this, object) : nullptr;
  }
  for (size_t i = descriptor->bases.size(); i-- > 0;) {
    // Base i is element i of the record, so a member in the second base of the root gets the path
    // {0, 1, element}. If that base lacks the name, its index is taken off again before the next
    // is tried.
    memberPath.push_back(static_cast<int32_t>(i));
    if (TypedValue* found = resolveMember(nameId, object, descriptor->bases[i], queue)) return found;
    memberPath.pop_back();
  }
  return nullptr;
}

// Handles a field that lies inside a member of the owner, described by a list of indices. The
// hooks belong to the member named by the first index, because that is the variable really read or
// changed.
TypedValue* Types::fieldAddress(MemberRecord* field, TypedValue* object, TypeDescriptor* owner, bool queue) {
  const std::vector<int32_t>& path = field->indexPath;
  const auto ownerMember = [owner](int32_t index) -> MemberRecord* {
    // An index may be negative or beyond the members; it then names no member and has no hooks.
    if (index < 0 || static_cast<size_t>(index) >= owner->members.size()) return nullptr;
    return owner->members[static_cast<size_t>(index)];
  };
  if (MemberRecord* named = ownerMember(path.front()); named != nullptr && named->onGet != nullptr) {
    emitCall(named->onGet, {object});
  }
  if (queue && !owner->members.empty()) {
    if (MemberRecord* named = ownerMember(path.front())) queueOnSet(named->onSet, object);
  }
  // Indices into a class record count its members: each becomes the
  // member's element.
  const auto elementIn = [](const TypeDescriptor* klass, int32_t index) {
    return index >= 0 ? recordElementOf(*klass, static_cast<size_t>(index)) : index;
  };
  // Only class records need the translation from member to element; in other types the index
  // already is the element.
  memberPath.push_back(owner->kind == TypeKind::klass ? elementIn(owner, path.front()) : path.front());
  for (size_t k = 1; k < path.size(); ++k) {
    const int32_t previous = path[k - 1];
    const TypeDescriptor* inner = nullptr;
    if (previous >= 0) {
      if (MemberRecord* member = ownerMember(previous)) inner = typeDescriptor(member->code);
    }
    // A colour is one 32-bit word, not a record: element n of it is its
    // n-th channel (r, g, b, alpha), reached as the channel member is.
    if (k + 1 == path.size() && inner != nullptr && inner->code == kTypeColor) {
      const int32_t channel = path[k];
      if (channel < 0 || static_cast<size_t>(channel) >= inner->fields.size()) return nullptr;
      // memberPath ends at the colour itself here. For the path {3, 2} this is the address of
      // member 3, and the emitter of channel 2 (b) then works from that address.
      TypedValue* colour = memberPathAddress(object, kTypeColor);
      MemberEmitter channelAddress = inner->fields[static_cast<size_t>(channel)]->addressEmitter;
      return colour != nullptr && channelAddress != nullptr ? channelAddress(*this, colour) : nullptr;
    }
    memberPath.push_back(inner != nullptr && inner->kind == TypeKind::klass ? elementIn(inner, path[k]) : path[k]);
  }
  return memberPathAddress(object, field->code);
}

// Finds the member by its declaration node instead of its name, so equal names cannot be confused.
// It leaves memberPath alone, emits no hooks and looks in no bases.
TypedValue* Types::memberByNode(void* declarationNode, TypedValue* object) {
  if (object == nullptr || object->value == nullptr) return nullptr;
  TypeDescriptor* klass = typeDescriptor(componentType(object->code, 0));
  if (klass == nullptr) return nullptr;
  for (size_t i = 0; i < klass->members.size(); ++i) {
    MemberRecord* member = klass->members[i];
    if (member->declaration != declarationNode) continue;
    const TypeCode pointer = pointerTypeOfCode(member->code);
    const int32_t element = recordElementOf(*klass, i);
    if (pointer == kTypeNone || element < 0) return nullptr;
    // There is no null test and the address is inbounds, so the object must not be null at run
    // time.
    llvm::Value* address = builder().CreateInBoundsGEP(
        klass->llvmType, object->value, {builder().getInt32(0), builder().getInt32(static_cast<uint32_t>(element))});
    return makeValue(pointer, address);
  }
  return nullptr;
}

TypedValue* Types::constantByName(const std::string& name, TypedValue* value) {
  return constantById(internName(name), value);
}

TypedValue* Types::constantById(int32_t nameId, TypedValue* value) {
  if (value == nullptr) return nullptr;
  const TypeDescriptor* descriptor = typeDescriptor(value->code);
  // A reference or pointer usually has no constants of its own; those of the type behind it are
  // used then. Bases are not searched.
  if (descriptor == nullptr || descriptor->constants.empty()) descriptor = typeDescriptor(componentType(value->code, 0));
  if (descriptor == nullptr) return nullptr;
  for (const ConstantRecord* constant : descriptor->constants) {
    if (constant->nameId == nameId) return constant->value;
  }
  return nullptr;
}

// ---- events ----

TypedValue* Types::eventByName(const std::string& name, TypedValue* object) {
  return eventById(internName(name), object);
}

TypedValue* Types::eventById(int32_t nameId, TypedValue* object) {
  if (object == nullptr) return nullptr;
  TypeDescriptor* descriptor = objectDescriptor(object);
  if (descriptor == nullptr) return nullptr;
  // Starts the path afresh, as memberById does: indices left from an earlier lookup would lead to
  // another element.
  memberPath.assign(1, 0);
  memberRootType_ = descriptor->llvmType;
  return resolveEventMember(nameId, object, descriptor);
}

// Walks like resolveMember but accepts events only and skips the fields. No get hook is emitted,
// and a set hook is queued without a flag to ask for it.
TypedValue* Types::resolveEventMember(int32_t nameId, TypedValue* object, TypeDescriptor* descriptor) {
  if (object == nullptr || descriptor == nullptr) return nullptr;
  for (size_t i = descriptor->members.size(); i-- > 0;) {
    MemberRecord* member = descriptor->members[i];
    if (member->nameId != nameId || !member->isEvent || !member->inRecord) continue;
    queueOnSet(member->onSet, object);
    memberPath.push_back(recordElementOf(*descriptor, i));
    return memberPathAddress(object, member->code);
  }
  for (size_t i = descriptor->bases.size(); i-- > 0;) {
    memberPath.push_back(static_cast<int32_t>(i));
    if (TypedValue* found = resolveEventMember(nameId, object, descriptor->bases[i])) return found;
    memberPath.pop_back();
  }
  return nullptr;
}

// An event's type is either a functor or a pointer to one; both lead to the same signature, and
// any other type gives null.
TypeDescriptor* Types::eventFunctor(const MemberRecord* member) const {
  TypeDescriptor* functor = typeDescriptor(componentType(member->code, 0));
  if (functor == nullptr || functor->kind != TypeKind::functor) functor = typeDescriptor(member->code);
  return functor != nullptr && functor->kind == TypeKind::functor ? functor : nullptr;
}

// Wants an exact signature, unlike resolveEventOverload, which scores conversions. The owner's
// events come first, then those of its bases.
TypedValue* Types::findEvent(TypeDescriptor* owner, TypedValue* object, int32_t nameId, bool variadic,
                             TypeCode returnCode, const std::vector<TypeCode>& paramCodes) {
  if (owner == nullptr) return nullptr;
  for (const MemberRecord* member : owner->members) {
    if (!member->isEvent || member->nameId != nameId) continue;
    const TypeDescriptor* functor = eventFunctor(member);
    if (functor == nullptr || functor->variadic != variadic || functor->returnCode != returnCode) continue;
    // Equal sizes must be established first: the comparison below runs over one list and reads the
    // other in step.
    if (functor->paramCodes.size() != paramCodes.size()) continue;
    // The first parameter is self, of whichever class declared the event.
    if (!std::equal(paramCodes.begin() + (paramCodes.empty() ? 0 : 1), paramCodes.end(),
                    functor->paramCodes.begin() + (paramCodes.empty() ? 0 : 1))) {
      continue;
    }
    // The match may have been made in a base, but the address is looked up again by name from the
    // object's own class, so that the path counts from the object's record.
    return eventById(nameId, loadValue(object));
  }
  for (size_t i = owner->bases.size(); i-- > 0;) {
    if (TypedValue* found = findEvent(owner->bases[i], object, nameId, variadic, returnCode, paramCodes)) return found;
  }
  return nullptr;
}

TypedValue* Types::eventOverloadByName(TypeDescriptor* owner, const std::string& name, bool variadicAllowed,
                                       TypeCode returnCode, const std::vector<TypedValue*>& arguments) {
  return resolveEventOverload(owner, internName(name), variadicAllowed, returnCode, arguments);
}

// The first argument is the object whose event is raised, so an empty list cannot be resolved.
// Bases are tried only when no event of the owner fits, so a poor match in the class beats a
// better one in a base.
TypedValue* Types::resolveEventOverload(TypeDescriptor* owner, int32_t nameId, bool variadicAllowed,
                                        TypeCode returnCode, const std::vector<TypedValue*>& arguments) {
  if (owner == nullptr || arguments.empty()) return nullptr;
  TypeDescriptor* best = nullptr;
  int bestScore = -1;
  for (const MemberRecord* member : owner->members) {
    if (!member->isEvent || member->nameId != nameId) continue;
    TypeDescriptor* functor = eventFunctor(member);
    if (functor == nullptr) continue;
    const int score = matchSignatureValues(functor, variadicAllowed, returnCode, arguments);
    // A negative score is no match and a lower one is better; on a tie the first stays. Scores 3,
    // 1, 1 select the second event.
    if (score >= 0 && (best == nullptr || score < bestScore)) {
      best = functor;
      bestScore = score;
    }
  }
  if (best == nullptr) {
    for (size_t i = owner->bases.size(); i-- > 0;) {
      if (TypedValue* raised = resolveEventOverload(owner->bases[i], nameId, variadicAllowed, returnCode, arguments)) {
        return raised;
      }
    }
    return nullptr;
  }
  TypedValue* event = eventById(nameId, loadValue(arguments.front()));
  if (event == nullptr) return nullptr;
  llvm::IRBuilder<>& b = builder();
  llvm::Value* handler = b.CreateLoad(llvm::PointerType::get(context(), 0), event->value);
  llvm::Function* function = b.GetInsertBlock()->getParent();
  auto* continueBlock = llvm::BasicBlock::Create(context(), "l", function);
  auto* callBlock = llvm::BasicBlock::Create(context(), "l", function);
  // An event without a handler is skipped at run time. The conversions below are in the call
  // block, so they run only when there is a handler; the arguments themselves have been evaluated
  // already.
  b.CreateCondBr(b.CreateIsNull(handler), continueBlock, callBlock);
  b.SetInsertPoint(callBlock);
  std::vector<llvm::Value*> values;
  // A variadic handler gets the argument count first, self included: three arguments are passed as
  // 3 followed by three values.
  if (best->variadic) values.push_back(b.getInt32(static_cast<uint32_t>(arguments.size())));
  const TypeCode lastParameter = best->paramCodes.empty() ? kTypeNone : best->paramCodes.back();
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Arguments beyond the declared parameters are converted to the type of the last one.
    const TypeCode parameter = i < best->paramCodes.size() ? best->paramCodes[i] : lastParameter;
    TypedValue* converted = convertValue(arguments[i], parameter);
    if (converted == nullptr || converted->value == nullptr) {
      // An empty list marks the failure: at least one argument was given, so the size check below
      // cannot succeed.
      values.clear();
      break;
    }
    values.push_back(converted->value);
  }
  const bool complete = values.size() == arguments.size() + (best->variadic ? 1 : 0);
  if (complete) {
    // emitBinary compares this counter to learn whether an operand ran script code.
    ++scriptCallsEmitted_;
    b.CreateCall(functionType(best), handler, values);
  }
  // Has to come before the branch: what the conversions made exists on this path only and cannot
  // be used in the block after it.
  destroyTemporaries();
  b.CreateBr(continueBlock);
  b.SetInsertPoint(continueBlock);
  // A raise has no value, so this marker tells success from the null of a failure. Both blocks are
  // finished either way, which keeps the function well formed.
  return complete ? makeValue(kRaiseMarker, nullptr) : nullptr;
}

}  // namespace quarix
