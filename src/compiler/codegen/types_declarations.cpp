// Types: the declaration interface of the native library, the grammar hooks
// and the metadata reader.
#include <llvm/IR/Attributes.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/Module.h>

#include "script/name_table.h"
#include "compiler/codegen/types.h"

namespace quarix {

// Fills the tables that describe classes, members, constants and functions, and looks types up by
// name through typeNames. Member declarations go through newMember, constants end in
// declareConstantValue, and natives and methods end in declareFunction, which makes the functor
// type, settles its symbol and either binds an address or declares an LLVM function. A class has
// to be declared before its methods, because they take a pointer to it as parameter. The functions
// at the end keep syntax nodes for later steps.
TypeDescriptor* Types::findClassByNameId(int32_t nameId) const {
  auto found = typeNames.find(nameId);
  return found == typeNames.end() ? nullptr : typeDescriptor(found->second);
}

// Finds whatever type carries the name, without a look at its kind, so a caller that needs a class
// has to check that itself.
TypeDescriptor* Types::findClass(std::string_view name) const { return findClassByNameId(internName(name)); }

// An unknown name gives kTypeNone, where findClassByNameId gives null.
TypeCode Types::typeCodeByNameId(int32_t nameId) const {
  auto found = typeNames.find(nameId);
  return found == typeNames.end() ? kTypeNone : found->second;
}

TypeCode Types::typeCodeByName(std::string_view name) const { return typeCodeByNameId(internName(name)); }

TypeDescriptor* Types::declareClass(const std::string& name, TypeDescriptor* base) {
  return newClassType(name, base);
}

// The list of bases ends at the first null: {A, null, B} gives A alone. Their order is kept.
TypeDescriptor* Types::declareClassWithList(void* owner, const std::string& name,
                                            std::initializer_list<TypeDescriptor*> bases) {
  TypeDescriptor* descriptor = newClassType(name, nullptr);
  descriptor->definition = owner;
  for (TypeDescriptor* base : bases) {
    if (base == nullptr) break;
    descriptor->bases.push_back(base);
  }
  return descriptor;
}

// The record comes from memberStore_, and the owner's list merely points to it. Without an owner
// it is in no list and reachable through the returned pointer alone.
MemberRecord* Types::newMember(TypeDescriptor* owner, const std::string& name, TypeCode code, bool asField) {
  MemberRecord* member = memberStore_.make();
  member->name = name;
  member->nameId = internName(name);
  member->code = code;
  if (owner != nullptr) (asField ? owner->fields : owner->members).push_back(member);
  return member;
}

// A property is a member with up to two natives, named after it with on_set_ or on_get_ in front,
// which take a pointer to the owner and return nothing. Without an owner there is no such
// parameter type, so the handlers are left out.
MemberRecord* Types::declareProperty(TypeDescriptor* owner, const std::string& name, TypeCode code, void* onSet,
                                     void* onGet) {
  MemberRecord* member = newMember(owner, name, code, false);
  if (owner == nullptr) return member;
  if (onSet != nullptr) {
    member->onSet = declareNative(onSet, "on_set_" + name, kTypeVoid, {pointerTypeOf(owner), kEndOfCodes});
  }
  if (onGet != nullptr) {
    member->onGet = declareNative(onGet, "on_get_" + name, kTypeVoid, {pointerTypeOf(owner), kEndOfCodes});
  }
  return member;
}

MemberRecord* Types::declarePropertyOfType(TypeDescriptor* owner, const std::string& name, TypeDescriptor* type,
                                           void* onSet, void* onGet) {
  return declareProperty(owner, name, type ? type->code : kTypeNone, onSet, onGet);
}

// The index path is copied, because the storage behind an initializer list ends with the caller's
// expression.
MemberRecord* Types::declareField(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                  std::initializer_list<int32_t> indexPath) {
  MemberRecord* member = newMember(owner, name, code, true);
  member->indexPath.assign(indexPath.begin(), indexPath.end());
  return member;
}

MemberRecord* Types::declareFieldOfType(TypeDescriptor* owner, const std::string& name, TypeDescriptor* type,
                                        std::initializer_list<int32_t> indexPath) {
  return declareField(owner, name, type ? type->code : kTypeNone, indexPath);
}

// Such a member has no index path; it carries two emitter functions, one for its address and one
// for its value. It is listed among the fields all the same.
MemberRecord* Types::declareEmittedMember(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                          MemberEmitter addressEmitter, MemberEmitter valueEmitter) {
  MemberRecord* member = newMember(owner, name, code, true);
  member->addressEmitter = addressEmitter;
  member->valueEmitter = valueEmitter;
  return member;
}

// The type stays kTypeNone for now, and the node is kept as a plain pointer, so the syntax tree
// must outlive its use.
MemberRecord* Types::declarePendingMember(void* declarationNode, TypeDescriptor* owner, const std::string& name) {
  MemberRecord* member = newMember(owner, name, kTypeNone, false);
  member->declaration = declarationNode;
  return member;
}

// The member's type is a pointer to the instance class, and it is listed with the members, not the
// fields.
MemberRecord* Types::declareInstanceMember(TypeDescriptor* owner, const std::string& name,
                                           TypeDescriptor* instanceClass) {
  MemberRecord* member = newMember(owner, name, instanceClass ? pointerTypeOf(instanceClass) : kTypeNone, false);
  member->isInstance = true;
  return member;
}

// A null value leaves the record without one; the string case of declareConstant uses this and
// sets the literal afterwards.
ConstantRecord* Types::declareConstantValue(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                            llvm::Constant* value) {
  ConstantRecord* constant = constantStore_.make();
  constant->name = name;
  constant->nameId = internName(name);
  constant->code = code;
  if (value != nullptr) constant->value = makeValue(code, value);
  if (owner != nullptr) owner->constants.push_back(constant);
  return constant;
}

// The type code decides which part of the argument is read: integer, real or pointer. A code that
// is neither handled in the switch nor a pointer type gives a record without a value, and so does
// a pointer constant while there is no module.
ConstantRecord* Types::declareConstant(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                       ConstantArgument value) {
  llvm::LLVMContext& ctx = context();
  auto integer = [&](unsigned bits, bool isSigned) -> llvm::Constant* {
    return llvm::ConstantInt::get(llvm::IntegerType::get(ctx, bits), static_cast<uint64_t>(value.integer), isSigned);
  };
  llvm::Constant* constant = nullptr;
  switch (code) {
    case kTypeString: {
      // The record keeps code string; its value is the text as a cstr literal.
      ConstantRecord* record = declareConstantValue(owner, name, code, nullptr);
      // A null text becomes the empty string.
      const char* text = static_cast<const char*>(value.pointer);
      record->value = cstrLiteral(text ? text : "");
      return record;
    }
    // Compared with zero instead of cut to one bit, so that 2 is true as well.
    case kTypeBool: constant = llvm::ConstantInt::get(llvm::Type::getInt1Ty(ctx), value.integer != 0); break;
    case kTypeUint8: constant = integer(8, false); break;
    case kTypeInt8: constant = integer(8, true); break;
    case kTypeUint16: constant = integer(16, false); break;
    case kTypeInt16: constant = integer(16, true); break;
    case kTypeUint32:
    case kTypeColor: constant = integer(32, false); break;
    case kTypeInt32: constant = integer(32, true); break;
    case kTypeUint64: constant = integer(64, false); break;
    case kTypeInt64:
    case kTypeDatetime:
    case kTypeTimeUnix: constant = integer(64, true); break;
    case kTypeReal32: constant = llvm::ConstantFP::get(llvm::Type::getFloatTy(ctx), static_cast<float>(value.real)); break;
    case kTypeReal64: constant = llvm::ConstantFP::get(llvm::Type::getDoubleTy(ctx), value.real); break;
    default: break;
  }
  const TypeDescriptor* descriptor = typeDescriptor(code);
  if (constant == nullptr && module != nullptr && descriptor && descriptor->kind == TypeKind::pointer) {
    // A named global of the pointee's type, bound to the address in this layer's dylib.
    llvm::Type* pointee = descriptor->components.empty() ? nullptr : descriptor->components[0]->llvmType;
    // LLVM has no globals of void or function type, so one byte stands in; only the address of the
    // global matters.
    if (pointee == nullptr || pointee->isVoidTy() || pointee->isFunctionTy()) pointee = llvm::Type::getInt8Ty(ctx);
    // Named by the constant, qualified by its owner: two classes may each
    // have a constant of the same name at different addresses.
    std::string symbol = owner != nullptr ? owner->name + "." + name : name;
    // The same name at the same address is simply reused. At another address it gets the table's
    // size as suffix: with 12 symbols known, A.x becomes A.x.12.
    if (auto known = absoluteSymbols_.find(symbol); known != absoluteSymbols_.end() && known->second != value.pointer) {
      symbol.append(".").append(std::to_string(absoluteSymbols_.size()));
    }
    // Looked up first, because LLVM renames a second global of the same name.
    llvm::GlobalVariable* global = module->getNamedGlobal(symbol);
    if (global == nullptr) {
      // The constructor hands the global to the module, which owns it from then on. Without an
      // initializer it is a mere declaration, resolved by the symbol defined next.
      global = new llvm::GlobalVariable(*module, pointee, false, llvm::GlobalValue::ExternalLinkage, nullptr, symbol);
    }
    defineAbsoluteSymbol(global->getName().str(), value.pointer);
    constant = global;
  }
  return declareConstantValue(owner, name, code, constant);
}

// Three kinds of function come through here: bound natives, inline methods, and those whose body
// is still to come. The result carries the functor's code in each case, but its LLVM function is
// null for the first two and whenever there is no module, so callers must not rely on it.
TypedValue* Types::declareFunction(void* definition, void* native, const std::string& name, bool variadic,
                                   TypeCode returnCode, std::vector<TypeCode> paramCodes,
                                   MethodEmitter inlineEmitter) {
  TypeDescriptor* functor = newFunctorType(name, variadic, returnCode, std::move(paramCodes), inlineEmitter);
  functor->definition = definition;
  functor->nativeAddress = native;
  // The symbol must be final before the module is searched below, or the lookup would find the
  // earlier function of that name. A second f whose functor has code 57 becomes f.57.
  if (definition != nullptr && !scriptSymbols_.insert(functor->mangledName).second) {
    // Two script functions can mangle alike (the class of an INSTANCE is
    // named like the class it refines; a function is defined again): each
    // gets a symbol of its own, so that one body never replaces another.
    functor->mangledName.append(".").append(std::to_string(functor->code));
    scriptSymbols_.insert(functor->mangledName);
  }
  // A bound native or an inline method is declared in a module only when
  // code first calls it (calleeInCurrentModule): a program uses a few of the
  // library's natives, and declaring them all made every module carry a
  // thousand declarations that each compile copied and dropped again.
  const bool declaredOnCall = native != nullptr || inlineEmitter != nullptr;
  llvm::Function* function = nullptr;
  if (module != nullptr && !declaredOnCall) {
    llvm::FunctionType* type = functionType(functor);
    // An existing declaration is used again, since creating another under the same name would make
    // LLVM rename it.
    function = module->getFunction(functor->mangledName);
    if (function == nullptr) {
      function = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, functor->mangledName, module);
    }
    function->setCallingConv(llvm::CallingConv::C);
    function->addFnAttr(llvm::Attribute::NoUnwind);
    // Tells LLVM that a result narrower than a register is widened with zeros.
    if (functor->returnZeroExtended) function->addRetAttr(llvm::Attribute::ZExt);
  }
  functor->function = function;
  // A native's symbol is bound to its address at once. A function with neither address nor inline
  // emitter is noted as declared until markCompiled takes its name out again.
  if (native != nullptr) {
    defineAbsoluteSymbol(functor->mangledName, native);
  } else if (inlineEmitter == nullptr) {
    declaredNativeNames_.insert(functor->mangledName);
  }
  return makeValue(functor->code, function);
}

// The name is removed by the functor's mangled name, which therefore must not change after
// declareFunction has stored it.
void Types::markCompiled(TypeCode functorCode) {
  compiledFunctors.insert(functorCode);
  if (const TypeDescriptor* functor = typeDescriptor(functorCode)) declaredNativeNames_.erase(functor->mangledName);
}

// parameterList turns the codes into the parameter types and sets the variadic flag; there is no
// definition node, so the symbol gets no suffix when it is already taken.
TypedValue* Types::declareNative(void* native, const std::string& name, TypeCode returnCode,
                                 std::initializer_list<TypeCode> codes) {
  bool variadic = false;
  std::vector<TypeCode> params = parameterList(codes, variadic);
  return declareFunction(nullptr, native, name, variadic, returnCode, std::move(params), nullptr);
}

TypedValue* Types::declareMethod(TypeDescriptor* owner, void* native, const std::string& name, TypeCode returnCode,
                                 std::initializer_list<TypeCode> codes) {
  bool variadic = false;
  const std::vector<TypeCode> params = parameterList(codes, variadic);
  return declareMethodOf(owner, native, name, NativeSignature{returnCode, params, variadic});
}

TypedValue* Types::declareNativeOf(void* native, const std::string& name, const NativeSignature& signature) {
  std::vector<TypeCode> params(signature.params.begin(), signature.params.end());
  return declareFunction(nullptr, native, name, signature.variadic, signature.result, std::move(params), nullptr);
}

// C1, D1, sF and cF fill slots of the class and get no member record. Every other name becomes a
// member whose type is a pointer to the functor, so two methods of the same name give two records.
TypedValue* Types::declareMethodOf(TypeDescriptor* owner, void* native, const std::string& name,
                                   const NativeSignature& signature) {
  // The first C1 or D1 of a class stays: a second declaration returns the existing one and ignores
  // the new address.
  if (owner != nullptr && name == "C1" && owner->constructor != nullptr) return owner->constructor;
  if (owner != nullptr && name == "D1" && owner->destructor != nullptr) return owner->destructor;
  TypedValue* result = declareNativeOf(native, name, signature);
  if (owner == nullptr) return result;
  if (name == "C1") {
    owner->constructor = result;
  } else if (name == "D1") {
    owner->destructor = result;
    owner->destructorNative = native;
  } else if (name == "sF") {
    // Just the address is kept in the class here, whereas D1 keeps both its address and the
    // declared function.
    owner->setFocusNative = native;
  } else if (name == "cF") {
    owner->clearFocusNative = native;
  } else {
    newMember(owner, name, pointerTypeOfCode(result->code), false)->inRecord = false;
  }
  return result;
}

TypedValue* Types::declareConstructor(TypeDescriptor* owner, void* native) {
  return declareMethod(owner, native, "C1", kTypeVoid, {pointerTypeOf(owner), kEndOfCodes});
}

TypedValue* Types::declareDestructor(TypeDescriptor* owner, void* native) {
  return declareMethod(owner, native, "D1", kTypeVoid, {pointerTypeOf(owner), kEndOfCodes});
}

// The function is declared under functionName exactly as given, not under a mangled name; typeName
// serves the functor type alone. No address is bound here.
TypedValue* Types::declareExternal(const std::string& functionName, const std::string& typeName, bool variadic,
                                   TypeCode returnCode, const std::vector<TypeCode>& paramCodes) {
  TypeDescriptor* functor = newFunctorType(typeName, variadic, returnCode, paramCodes, nullptr);
  llvm::Function* function = nullptr;
  if (module != nullptr) {
    llvm::FunctionType* type = functionType(functor);
    // The module may already have this name. If it belongs to something other than a function, the
    // cast gives null and so does the result's value.
    function = llvm::dyn_cast<llvm::Function>(module->getOrInsertFunction(functionName, type).getCallee());
  }
  functor->function = function;
  return makeValue(functor->code, function);
}

TypedValue* Types::declareExternalList(const std::string& functionName, const std::string& typeName,
                                       TypeCode returnCode, std::initializer_list<TypeCode> codes) {
  bool variadic = false;
  std::vector<TypeCode> params = parameterList(codes, variadic);
  return declareExternal(functionName, typeName, variadic, returnCode, params);
}

// Queued in the order of the calls, with the node and its owner; the third entry starts out null.
void Types::addMethodDeclaration(void* node, TypeDescriptor* owner) { methodDeclarations.push_back({owner, node, nullptr}); }

void Types::addEventDeclaration(void* node, TypeDescriptor* owner) { eventDeclarations.push_back({owner, node, nullptr}); }

// A later call for the same node replaces the earlier function.
void Types::recordDeclaredFunction(void* node, TypedValue* function) { declaredFunctions_[node] = function; }

TypedValue* Types::declaredFunctionOf(void* node) const {
  auto found = declaredFunctions_.find(node);
  return found == declaredFunctions_.end() ? nullptr : found->second;
}

// Empty callbacks are dropped, because calling an empty std::function throws.
void Types::retainSyntaxTree(std::function<void()> release) {
  if (release) retainedTrees_.push_back(std::move(release));
}

}  // namespace quarix
