// Types: conversion ranks, overload resolution and the emission of calls.
#include <algorithm>

#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Module.h>

#include "compiler/jit/jit.h"
#include "script/name_table.h"
#include "compiler/codegen/types.h"

namespace quarix {
namespace {

// Chooses the function for a call and emits it. A name and its argument codes go through
// resolveFunction, where matchSignature adds up a conversion rank for each argument and the lowest
// total wins; emitCall then converts the values to the parameter types and writes the call into
// the current module. Ranks and unique winners are cached in conversionRanks_ and resolvedCalls_,
// so forgetResolutionsFittedBy has to drop answers that a newly declared function could change. In
// the scoring, a negative number means no match and 0 an exact one.
bool isIntegerOrBool(const Types& types, TypeCode code) { return code == kTypeBool || types.isInteger(code); }

// A candidate of overload resolution: its score and declaration position.
struct Candidate {
  int32_t score;
  size_t order;
  TypeCode functor;
};

}  // namespace

// Cached front of rankConversion. A pair is kept only when both types are made and ranking creates
// no types, since otherwise skipping the work would also skip that side effect.
int32_t Types::conversionRank(TypeCode from, TypeCode to) {
  if (from == to) return 0;
  // Overload resolution ranks the same few pairs over and over.
  if (!typeMade(from) || !typeMade(to) || !rankingMakesNoTypes()) return rankConversion(from, to);
  constexpr size_t kSlots = 4096;
  if (conversionRanks_.empty()) conversionRanks_.resize(kSlots);
  const uint64_t key = typePairKey(from, to);
  // The shift by 52 leaves the top 12 bits of the product, which gives 0 to 4095, exactly the
  // range of kSlots. The two numbers must change together.
  KeptRank& slot = conversionRanks_[(key * 0x9E3779B97F4A7C15ull) >> 52];
  // Different pairs can share a slot, so the full key is compared. A newcomer overwrites the old
  // entry, and the pair that lost its place is simply ranked again.
  if (slot.key == key) return slot.rank;
  slot.rank = rankConversion(from, to);
  slot.key = key;
  return slot.rank;
}

// Gives the cost of a conversion from 0 for identical types to 3, or -1 when there is none. The
// order of the tests matters: the cstr rule comes before the aggregate rule, so an aggregate is
// not accepted for a cstr parameter.
int32_t Types::rankConversion(TypeCode from, TypeCode to) {
  if (from == to) return 0;
  if (to == kTypeCstr) return -1;
  if (from == kTypeCstr && to == kTypeString) return 1;
  // Aggregates get the highest cost without a look at the other type, so they lose to any closer
  // match. Whether a value can really be converted is left to convertValue.
  if (isAggregate(from) || isAggregate(to)) return 3;
  const bool toInteger = isIntegerOrBool(*this, to);
  const bool fromInteger = isIntegerOrBool(*this, from);
  // Bool counts as an integer here. Staying within one family costs 1, as from int8 to int32 or
  // from real32 to real64; crossing between integer and real costs 2.
  if (toInteger && fromInteger) return 1;
  if (toInteger && isReal(from)) return 2;
  if (isReal(to) && fromInteger) return 2;
  if (isReal(to) && isReal(from)) return 1;
  if (!isPointer(from) || !isPointer(to)) return -1;
  const TypeCode fromTarget = componentType(from, 0);
  const TypeCode toTarget = componentType(to, 0);
  const TypeDescriptor* target = typeDescriptor(fromTarget);
  if (target == nullptr || target->kind != TypeKind::klass) return -1;
  // Class pointers convert to the same class or from derived to base, not from base to derived.
  if (fromTarget != toTarget && !isDerivedFrom(fromTarget, toTarget)) return -1;
  const TypeDescriptor* fromPointer = typeDescriptor(from);
  const TypeDescriptor* toPointer = typeDescriptor(to);
  // Two pointer types with different codes can still share a name id, and such a pair is taken as
  // the closer match.
  if (fromPointer && toPointer && fromPointer->nameId == toPointer->nameId) return 1;
  return 2;
}

int32_t Types::matchSignature(const TypeDescriptor* functor, bool variadicAllowed, TypeCode result,
                              const std::vector<TypeCode>& arguments) {
  if (functor == nullptr || functor->kind != TypeKind::functor) return -1;
  if (functor->variadic && !variadicAllowed) return -1;
  const std::vector<TypeCode>& params = functor->paramCodes;
  if (functor->variadic ? arguments.size() < params.size() : arguments.size() != params.size()) return -1;
  // A variadic functor starts at 1, so a fixed signature that fits equally well wins. A fixed
  // functor with parameters int32 and real32, called with int8 and real64, scores 0 + 1 + 1 = 2.
  int32_t score = functor->variadic ? 1 : 0;
  if (result == kAnyResultButVoid) {
    if (functor->returnCode == kTypeVoid) return -1;
  } else if (result != kAnyResult && result != functor->returnCode) {
    const int32_t rank = conversionRank(result, functor->returnCode);
    if (rank < 0) return -1;
    score += rank;
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Arguments beyond the declared parameters are ranked against the last one, the same rule that
    // emitCall uses to convert them.
    const TypeCode param = i < params.size() ? params[i] : (params.empty() ? kTypeNone : params.back());
    // Code 0 marks an argument without a value. It is what the overloads taking values put in for
    // a null pointer, so one such argument rules out the functor.
    if (arguments[i] == 0) return -1;
    const int32_t rank = conversionRank(arguments[i], param);
    if (rank < 0) return -1;
    score += rank;
  }
  return score;
}

int32_t Types::matchSignatureValues(const TypeDescriptor* functor, bool variadicAllowed, TypeCode result,
                                    const std::vector<TypedValue*>& arguments) {
  std::vector<TypeCode> codes;
  codes.reserve(arguments.size());
  for (const TypedValue* argument : arguments) codes.push_back(argument ? argument->code : 0);
  return matchSignature(functor, variadicAllowed, result, codes);
}

// Finds the best overload for a name, or returns null. Only a unique winner is remembered;
// failures and ties are worked out again at the next call.
TypedValue* Types::resolveFunction(const std::string& name, bool variadicAllowed, TypeCode result,
                                   const std::vector<TypeCode>& arguments, bool reportMissing) {
  const int32_t nameId = internName(name);
  auto valueOf = [this](TypeCode code) {
    const TypeDescriptor* functor = typeDescriptor(code);
    return makeValue(code, functor ? functor->function : nullptr);
  };
  const ResolvedCallView query{nameId, variadicAllowed, result, arguments};
  // The cache holds the type code rather than a value, so each hit builds a new TypedValue from
  // the functor's current function.
  if (const std::optional<TypeCode> known = resolvedCalls_.find(query)) return valueOf(*known);
  std::vector<Candidate> candidates;
  size_t order = 0;
  for (TypeCode code : functionNames.named(nameId)) {
    const int32_t score = matchSignature(typeDescriptor(code), variadicAllowed, result, arguments);
    if (score >= 0) candidates.push_back({score, order, code});
    ++order;
  }
  if (candidates.empty()) {
    if (reportMissing) report(1, "method '%s' not found.", name.c_str());
    return nullptr;
  }
  // The sort is stable, so candidates of equal score stay in declaration order and the front of
  // `tied` is the one declared first.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  const int32_t best = candidates.front().score;
  std::vector<TypeCode> tied;
  for (const Candidate& candidate : candidates) {
    if (candidate.score == best) tied.push_back(candidate.functor);
  }
  if (tied.size() == 1) {
    resolvedCalls_.remember(query, tied.front());
    return valueOf(tied.front());
  }
  // A tie is settled by the scope, so it is worked out again every time.
  if (TypedValue* scoped = findScopedValueOfType(tied)) return scoped;
  // Unlike a missing method this does not fail the call: the first declared of the tied functions
  // is still returned.
  report(2, "method '%s' is ambiguous, using the first method.", name.c_str());
  return valueOf(tied.front());
}

// Drops the cached answers that a newly added function could change: those calls of its name that
// its signature accepts.
void Types::forgetResolutionsFittedBy(int32_t nameId, const TypeDescriptor* functor) {
  // Ranking may make the value types' pointer types while they are not all
  // made; done here, it would change the order of type codes. Until then
  // every answer of the name goes.
  if (!valueTypePointersKnown()) {
    resolvedCalls_.functionAdded(nameId, nullptr);
    return;
  }
  resolvedCalls_.functionAdded(nameId, [&](const ResolvedCallView& call) {
    const std::vector<TypeCode> arguments(call.arguments.begin(), call.arguments.end());
    // Any match counts, not only a better one. If the remembered winner scored 1 and the new
    // function also scores 1, the call is now a tie, and ties may not be served from the cache.
    return matchSignature(functor, call.variadicAllowed, call.result, arguments) >= 0;
  });
}

TypedValue* Types::resolveFunctionValues(const std::string& name, bool variadicAllowed, TypeCode result,
                                         const std::vector<TypedValue*>& arguments, bool reportMissing) {
  std::vector<TypeCode> codes;
  codes.reserve(arguments.size());
  for (const TypedValue* argument : arguments) codes.push_back(argument ? argument->code : 0);
  return resolveFunction(name, variadicAllowed, result, codes, reportMissing);
}

// Finds the signature behind a member: its own type, the target of a pointer to a functor, or the
// function made from its declaration. Events and plain data members give null, which
// matchSignature answers with -1, so callers need no check.
TypeDescriptor* Types::methodFunctorOf(const MemberRecord* member) const {
  if (member == nullptr || member->isEvent) return nullptr;
  if (TypeDescriptor* type = typeDescriptor(member->code)) {
    if (type->kind == TypeKind::functor) return type;
    if (type->kind == TypeKind::pointer) {
      TypeDescriptor* target = typeDescriptor(componentType(member->code, 0));
      if (target && target->kind == TypeKind::functor) return target;
    }
  }
  if (member->declaration != nullptr) {
    if (const TypedValue* declared = declaredFunctionOf(member->declaration)) {
      TypeDescriptor* functor = typeDescriptor(declared->code);
      if (functor && functor->kind == TypeKind::functor) return functor;
    }
  }
  return nullptr;
}

// Searches the members from the last to the first and then the bases, depth first. A member with
// the right name but an unsuitable signature does not hide a suitable one in a base.
bool Types::classMethodExists(TypeDescriptor* owner, int32_t nameId, bool variadicAllowed, TypeCode result,
                              const std::vector<TypeCode>& arguments) {
  if (owner == nullptr) return false;
  for (auto member = owner->members.rbegin(); member != owner->members.rend(); ++member) {
    if ((*member)->nameId != nameId) continue;
    if (matchSignature(methodFunctorOf(*member), variadicAllowed, result, arguments) >= 0) return true;
  }
  for (auto base = owner->bases.rbegin(); base != owner->bases.rend(); ++base) {
    if (classMethodExists(*base, nameId, variadicAllowed, result, arguments)) return true;
  }
  return false;
}

bool Types::functionExists(TypeDescriptor* owner, const std::string& name, bool variadicAllowed, TypeCode result,
                           const std::vector<TypeCode>& arguments) {
  const int32_t id = internName(name);
  if (owner != nullptr) {
    // With an owner given, the search stays inside it; global functions of the same name are not
    // considered, and an owner that is not a class gives false.
    return owner->kind == TypeKind::klass && classMethodExists(owner, id, variadicAllowed, result, arguments);
  }
  for (TypeCode code : functionNames.named(id)) {
    if (matchSignature(typeDescriptor(code), variadicAllowed, result, arguments) >= 0) return true;
  }
  return false;
}

TypedValue* Types::callByName(const std::string& name, bool variadicAllowed, TypeCode result,
                              const std::vector<TypedValue*>& arguments) {
  TypedValue* function = resolveFunctionValues(name, variadicAllowed, result, arguments, true);
  return function ? emitCall(function, arguments) : nullptr;
}

// Returns the functor's declaration in the module being filled, adding it on first use. Looking up
// the mangled name first is necessary, because LLVM would rename a second function of the same
// name and the call would then refer to another symbol.
llvm::Function* Types::calleeInCurrentModule(const TypeDescriptor* functor) {
  if (module == nullptr || functor == nullptr) return nullptr;
  llvm::FunctionType* type = functionType(functor);
  if (type == nullptr) return nullptr;
  if (llvm::Function* function = module->getFunction(functor->mangledName)) {
    // LLVM keeps one object per function type in a context, so comparing pointers is enough. A
    // name already taken with another signature gives null instead of a mismatched call.
    return function->getFunctionType() == type ? function : nullptr;
  }
  llvm::Function* function = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, functor->mangledName, module);
  // Tells the optimizer that the callee does not unwind, so no exception may leave a function
  // called this way.
  function->addFnAttr(llvm::Attribute::NoUnwind);
  if (functor->returnZeroExtended) function->addRetAttr(llvm::Attribute::ZExt);
  return function;
}

// Emits a call to a function that has already been chosen and returns its result, or null if an
// argument cannot be converted.
TypedValue* Types::emitCall(TypedValue* function, const std::vector<TypedValue*>& arguments) {
  if (function == nullptr) return nullptr;
  const TypeDescriptor* functor = typeDescriptor(function->code);
  if (functor == nullptr || functor->kind != TypeKind::functor) return nullptr;
  // Inline emitters take over before the conversions below, so they receive the arguments with
  // their original type codes.
  if (functor->inlineEmitter != nullptr) return functor->inlineEmitter(*this, arguments);
  llvm::IRBuilder<>& builder = Jit::instance().builder();
  std::vector<llvm::Value*> values;
  // A variadic callee gets the total number of arguments first, the fixed ones included: three
  // arguments produce the constant 3 followed by three values.
  if (functor->variadic) values.push_back(builder.getInt32(static_cast<uint32_t>(arguments.size())));
  const std::vector<TypeCode>& params = functor->paramCodes;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const TypeCode param = i < params.size() ? params[i] : (params.empty() ? kTypeNone : params.back());
    TypedValue* argument = arguments[i];
    if (argument == nullptr) return nullptr;
    TypedValue* converted = param == kTypeNone ? argument : convertValue(argument, param);
    if (converted == nullptr || converted->value == nullptr) return nullptr;
    // A script function gets its own copy of a string read from a global
    // or a member: code it runs may change that variable while the
    // parameter is in use. A local of the caller is out of its reach.
    if (functor->nativeAddress == nullptr && converted->code == kTypeString) {
      // Only a load that reads directly from an alloca is left uncopied; one from a global or
      // through an address computation is copied. A value that is not a load, such as a call
      // result, is passed on as it is.
      auto* read = llvm::dyn_cast<llvm::LoadInst>(converted->value);
      if (read != nullptr && !llvm::isa<llvm::AllocaInst>(read->getPointerOperand())) {
        converted = copyStringWhereRead(converted);
        if (converted == nullptr || converted->value == nullptr) return nullptr;
      }
    }
    values.push_back(converted->value);
  }
  llvm::Function* callee = calleeInCurrentModule(functor);
  // Passing fewer values than the callee declares would make invalid IR. More are allowed, because
  // a variadic call can carry extra ones.
  if (callee == nullptr || callee->getFunctionType()->getNumParams() > values.size()) return nullptr;
  // Counts the calls that can run script code. "eval" is included by name, so it counts even when
  // it has a native address.
  if (functor->nativeAddress == nullptr || functor->name == "eval") ++scriptCallsEmitted_;
  llvm::CallInst* call = builder.CreateCall(callee->getFunctionType(), callee, values);
  call->setDoesNotThrow();
  // The call site repeats the attribute of the declaration, since the code generated for the
  // caller relies on the call's own attributes when it widens the result.
  if (functor->returnZeroExtended) call->addRetAttr(llvm::Attribute::ZExt);
  TypedValue* result = makeValue(functor->returnCode, call);
  const bool collected = functor->returnCode == kTypeString || functor->returnCode == kTypeVar;
  // Strings and vars returned by natives are listed as temporaries; results of script functions
  // are not, and those of inline emitters have already been returned above.
  if (collected && functor->nativeAddress != nullptr) temporaries.push_back(result);
  return result;
}

}  // namespace quarix
