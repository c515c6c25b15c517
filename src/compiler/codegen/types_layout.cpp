// Types: class layout and the queries on type codes.
#include <algorithm>
#include <array>

#include <llvm/ADT/SmallVector.h>
#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include "compiler/grammar/token_types.h"
#include "compiler/jit/jit.h"
#include "script/name_table.h"
#include "compiler/codegen/types.h"
#include "support/log.h"

#include <antlr3.h>

namespace quarix {
namespace {

// Gives script classes their LLVM struct bodies and answers questions about type codes.
// layoutPendingClasses calls layoutClass on each class whose struct is still opaque and repeats
// until a pass lays out no more, because a class can wait for another one. The queries start from
// typeDescriptor, which turns a code into its record: user types by index, built-in types through
// a cached lookup. Several queries keep memos on the object or on a descriptor. Some can also
// create pointer types as a side effect, and since codes follow the order of creation, the moment
// of such a call matters.
bool isComplete(const llvm::Type* type) { return type != nullptr && type->isSized(); }

int32_t nodeTokenType(void* node) {
  auto* tree = static_cast<pANTLR3_BASE_TREE>(node);
  return tree == nullptr ? 0 : static_cast<int32_t>(tree->getType(tree));
}

}  // namespace

// Returns 0 once the struct has its body and -1 while something it needs is not ready. Every -1
// comes before setBody, so the struct is still opaque and the class can be tried again. Member
// codes and event marks set on the way stay, and a later try computes them anew.
int Types::layoutClass(TypeDescriptor* owner, bool useFallbackName) {
  auto* structType = llvm::dyn_cast_or_null<llvm::StructType>(owner ? owner->llvmType : nullptr);
  if (structType == nullptr) return -1;
  // On the stack for most classes: a start lays out some hundred of the
  // library's classes, and tries many of them before their members are.
  llvm::SmallVector<llvm::Type*, 24> elements;
  // Bases are embedded by value ahead of the members, so they shift the element indices. With one
  // base and two members in the record, the base is element 0 and the members are elements 1 and
  // 2.
  for (TypeDescriptor* base : owner->bases) {
    if (!isComplete(base->llvmType)) return -1;
    elements.push_back(base->llvmType);
  }
  for (MemberRecord* member : owner->members) {
    // A member outside the record takes no element, so a position in the member list is not an
    // element index.
    if (!member->inRecord) continue;
    if (member->declaration != nullptr) {
      const int32_t token = nodeTokenType(member->declaration);
      if (token == TOK_METHOD || token == TOK_EVENT) {
        if (token == TOK_EVENT) member->isEvent = true;
        TypedValue* function = declaredFunctionOf(member->declaration);
        if (function == nullptr) return -1;  // not declared yet
        // A functor's LLVM type is a function type, which cannot be a struct element. The record
        // therefore holds a pointer to it.
        member->code = pointerTypeOfCode(function->code);
        elements.push_back(llvmType(member->code));
        continue;
      }
      auto* tree = static_cast<pANTLR3_BASE_TREE>(member->declaration);
      void* typeNode = tree->getChildCount(tree) > 0 ? tree->getChild(tree, 0) : nullptr;
      // Type keywords and class names, with array dimensions; a bare name
      // the full reader does not know gets the plain lookup.
      member->code = typeCodeOfTypeNode(typeNode);
      if (member->code == kTypeNone) member->code = typeCodeOfNode(typeNode);
      if (member->code == kTypeNone) logPrintf(kLogWarning, "Unknown type");
    }
    const TypeDescriptor* type = typeDescriptor(member->code);
    llvm::Type* memberType = llvmType(member->code);
    // A member without a type fails the class: it has no place in the record.
    if (type == nullptr || memberType == nullptr || memberType->isVoidTy()) return -1;
    elements.push_back(memberType);
    const bool byReference =
        type->kind == TypeKind::pointer || type->kind == TypeKind::map || type->kind == TypeKind::array;
    // A class held by value must already have its body. A class that holds itself by value fails
    // here on each try, since its own struct is still opaque. Pointers, maps and arrays pass this
    // test and meet the one over all elements below.
    if (!byReference && !isComplete(memberType)) return -1;
  }
  // An array member over an incomplete element is only complete with it.
  for (llvm::Type* element : elements) {
    if (!isComplete(element)) return -1;
  }
  // Called for its effect: it makes the pointer type of the class if there is none yet. It stands
  // after the last failure return, so an attempt that fails does not make this type.
  pointerTypeOfCode(owner->code);
  // False means not packed: LLVM pads the elements to their alignment. Setting the body also ends
  // the opaque state that layoutPendingClasses looks for.
  structType->setBody(elements, false);
  // A name this program already gives a type takes the fallback. (Struct
  // names live in the process context: another layer's use of the same name
  // only gets LLVM's numeric suffix.)
  if (moduleTypeNames_.insert(owner->name).second) {
    structType->setName(owner->name);
  } else if (useFallbackName) {
    // A class with code 312 is named "O312" here. Without the fallback, a class whose name is
    // already taken keeps the struct name it had.
    structType->setName("O" + std::to_string(owner->code));
  }
  return 0;
}

void Types::layoutPendingClasses(bool useFallbackName) {
  // Collected before any layout runs, because layoutClass can create types, and a type list that
  // grows must not be walked at the same time.
  std::vector<TypeDescriptor*> pending;
  for (TypeDescriptor* descriptor : userTypes) {
    if (descriptor->kind != TypeKind::klass) continue;
    auto* structType = llvm::dyn_cast_or_null<llvm::StructType>(descriptor->llvmType);
    if (structType && structType->isOpaque()) pending.push_back(descriptor);
  }
  bool progress = true;
  while (!pending.empty() && progress) {
    progress = false;
    // Each success erases an entry, which invalidates the iterator, so the scan starts again from
    // the front. That also serves the order of needs: if A holds B by value and the list is A, B,
    // then A fails, B is laid out, and the next scan completes A. A full scan without success ends
    // the loop and leaves the rest opaque.
    for (auto entry = pending.begin(); entry != pending.end(); ++entry) {
      auto* structType = llvm::cast<llvm::StructType>((*entry)->llvmType);
      if (!structType->isOpaque() || layoutClass(*entry, useFallbackName) == 0) {
        pending.erase(entry);
        progress = true;
        break;
      }
    }
  }
}

TypeDescriptor* Types::typeDescriptor(TypeCode code) const {
  if (code >= 0) return static_cast<size_t>(code) < userTypes.size() ? userTypes[static_cast<size_t>(code)] : nullptr;
  // Built-in codes are negative, and their slot is the negated code: -7 uses slot 7. Widening
  // first keeps the lowest 32-bit code from overflowing when it is negated. The slot table fronts
  // the builtinTypes map, and a code that is not found leaves its slot empty, so it is looked up
  // again next time.
  const auto slot = static_cast<size_t>(-static_cast<int64_t>(code));
  if (slot < builtinByCode_.size() && builtinByCode_[slot] != nullptr) return builtinByCode_[slot];
  auto found = builtinTypes.find(code);
  if (found == builtinTypes.end()) return nullptr;
  if (slot < builtinByCode_.size()) builtinByCode_[slot] = found->second;
  return found->second;
}

// A functor's type is built on first request, so read it through this method and not from the
// descriptor's field, which may still be null.
llvm::Type* Types::llvmType(TypeCode code) const {
  const TypeDescriptor* descriptor = typeDescriptor(code);
  if (descriptor != nullptr && descriptor->kind == TypeKind::functor) return functionType(descriptor);
  return descriptor ? descriptor->llvmType : nullptr;
}

llvm::FunctionType* Types::functionType(const TypeDescriptor* functor) const {
  if (functor == nullptr || functor->kind != TypeKind::functor) return nullptr;
  if (functor->llvmType == nullptr) {
    // The descriptor is this generator's own record; only its cache is filled.
    const_cast<TypeDescriptor*>(functor)->llvmType =
        functorLlvmType(functor->variadic, functor->returnCode, functor->paramCodes);
  }
  return llvm::cast<llvm::FunctionType>(functor->llvmType);
}

// Gets or creates. The first request for a target makes a new type, so even a comparison against
// this result can add a type code.
TypeCode Types::pointerTypeOf(TypeDescriptor* target) {
  if (target == nullptr) return kTypeNone;
  if (target->pointerType != nullptr) return target->pointerType->code;
  return newPointerType(target)->code;
}

TypeCode Types::pointerTypeOfCode(TypeCode code) { return pointerTypeOf(typeDescriptor(code)); }
TypeCode Types::pointerTypeOfCodeAlt(TypeCode code) { return pointerTypeOfCode(code); }

TypeCode Types::componentType(TypeCode code, int32_t n) const {
  const TypeDescriptor* descriptor = typeDescriptor(code);
  if (descriptor == nullptr || n < 0 || static_cast<size_t>(n) >= descriptor->components.size()) return kTypeNone;
  return descriptor->components[static_cast<size_t>(n)]->code;
}

// The base comes first here, the reverse of isDerivedFrom. Answers, negative ones included, are
// kept on the base's descriptor in a vector sorted by code. With entries for 3 and 9, a question
// about 5 finds position 1 and inserts there, which keeps the order the binary search needs.
bool Types::isKindOf(TypeCode baseClass, TypeCode code) {
  TypeDescriptor* base = typeDescriptor(baseClass);
  if (base == nullptr) return false;
  auto& memo = base->kindOfMemo;
  auto known = std::lower_bound(memo.begin(), memo.end(), code,
                                [](const std::pair<TypeCode, bool>& entry, TypeCode wanted) { return entry.first < wanted; });
  if (known != memo.end() && known->first == code) return known->second;
  const auto at = known - memo.begin();
  bool answer = false;
  const TypeDescriptor* walk = typeDescriptor(code);
  if (walk != nullptr && walk->kind == TypeKind::klass) {
    while (walk != nullptr) {
      if (walk->code == baseClass) {
        answer = true;
        break;
      }
      // Follows the first base alone, unlike descriptorDerivesFrom, which searches all of them.
      // The two can differ for a class with several bases.
      walk = walk->bases.empty() ? nullptr : walk->bases.front();
    }
  }
  // Nothing above changed the memo, so `at` still holds.
  memo.insert(memo.begin() + at, {code, answer});
  return answer;
}

// A class counts as derived from itself. Codes that are not classes, pointers to classes among
// them, give false.
bool Types::isDerivedFrom(TypeCode code, TypeCode baseClass) const {
  const TypeDescriptor* descriptor = typeDescriptor(code);
  if (descriptor == nullptr || descriptor->kind != TypeKind::klass) return false;
  return descriptorDerivesFrom(descriptor, baseClass);
}

bool Types::descriptorDerivesFrom(const TypeDescriptor* descriptor, TypeCode baseClass) const {
  if (descriptor == nullptr) return false;
  if (descriptor->code == baseClass) return true;
  for (const TypeDescriptor* base : descriptor->bases) {
    if (descriptorDerivesFrom(base, baseClass)) return true;
  }
  return false;
}

// The range tests here and below rest on the numeric order of the type codes. A code inserted
// between the end points changes the answers. Bool falls in the unsigned range.
bool Types::isSignedInteger(TypeCode code) const {
  return (code >= kTypeInt8 && code <= kTypeInt64) || code == kTypeDatetime;
}
bool Types::isUnsignedInteger(TypeCode code) const { return code >= kTypeBool && code <= kTypeUint64; }
bool Types::isInteger(TypeCode code) const { return code >= kTypeBool && code <= kTypeInt64; }
bool Types::isReal(TypeCode code) const {
  return code == kTypeReal32 || code == kTypeReal64 || code == kTypeAngle32;
}

namespace {
// Value types passed by reference, like strings; their pointers count too.
constexpr std::array<TypeCode, 12> kValueTypes = {kTypeVec2, kTypeVec3,   kTypeVec4,          kTypeQuat,
                                                  kTypeMat3, kTypeMat4,   kTypeVertex,        kTypeMeshComponent,
                                                  kTypeVec3Track, kTypeQuatTrack, kTypeBone, kTypeBoneWeight};
}  // namespace

// Overload resolution asks this for every parameter of every candidate, so
// once each value type has its pointer type the codes are kept here. Until
// then the slow form runs, which makes the pointer types at the moments it
// always did: type codes follow the order of creation.
bool Types::valueTypePointersKnown() {
  if (valueTypePointersKnown_) return true;
  for (size_t i = 0; i < kValueTypes.size(); ++i) {
    const TypeDescriptor* descriptor = typeDescriptor(kValueTypes[i]);
    // An early return may leave the table partly filled. Nobody reads it before the flag is set,
    // and the next call fills it from the start.
    if (descriptor == nullptr || descriptor->pointerType == nullptr) return false;
    valueTypePointers_[i] = descriptor->pointerType->code;
  }
  valueTypePointersKnown_ = true;
  return true;
}

bool Types::rankingMakesNoTypes() {
  if (valueTypePointersKnown()) return true;
  // Types are only ever added: checked once per count of types.
  if (rankingCheckedAtTypeCount_ == userTypes.size()) return true;
  for (TypeCode valueType : kValueTypes) {
    const TypeDescriptor* descriptor = typeDescriptor(valueType);
    // Mirrors the slow form of isAggregate: a value type without a descriptor is skipped there
    // too, while one without a pointer type would get it made. Just the positive result is
    // remembered.
    if (descriptor != nullptr && descriptor->pointerType == nullptr) return false;
  }
  rankingCheckedAtTypeCount_ = userTypes.size();
  return true;
}

bool Types::isAggregate(TypeCode code) {
  switch (code) {
    case kTypeColor:
    case kTypeTimeUnix:
    case kTypeString:
    case kTypeVar: return true;
    default: break;
  }
  if (!valueTypePointersKnown()) {
    // The order of the table decides which pointer types this makes. For kTypeVec3, the comparison
    // with kTypeVec2 first creates the pointer type of kTypeVec2 if it is missing; then kTypeVec3
    // matches by its own code and the loop stops.
    for (TypeCode valueType : kValueTypes) {
      if (!typeDescriptor(valueType)) continue;
      if (code == valueType || code == pointerTypeOfCode(valueType)) return true;
    }
    const TypeDescriptor* descriptor = typeDescriptor(code);
    return descriptor != nullptr && descriptor->kind == TypeKind::klass;
  }
  // From here the answer for a type that exists never changes.
  const bool known = code >= 0 && static_cast<size_t>(code) < userTypes.size();
  // The table holds -1 for not asked yet, 0 for no and 1 for yes. It is indexed by code, so
  // built-in codes, being negative, are worked out each time.
  if (known && static_cast<size_t>(code) < aggregateByCode_.size() && aggregateByCode_[static_cast<size_t>(code)] >= 0) {
    return aggregateByCode_[static_cast<size_t>(code)] != 0;
  }
  bool answer = false;
  for (size_t i = 0; i < kValueTypes.size() && !answer; ++i) {
    answer = code == kValueTypes[i] || code == valueTypePointers_[i];
  }
  if (!answer) {
    const TypeDescriptor* descriptor = typeDescriptor(code);
    answer = descriptor != nullptr && descriptor->kind == TypeKind::klass;
  }
  if (known) {
    if (aggregateByCode_.size() < userTypes.size()) aggregateByCode_.resize(userTypes.size(), -1);
    aggregateByCode_[static_cast<size_t>(code)] = answer ? 1 : 0;
  }
  return answer;
}

bool Types::isMap(TypeCode code) const {
  const TypeDescriptor* d = typeDescriptor(code);
  return d && d->kind == TypeKind::map;
}
bool Types::isArray(TypeCode code) const {
  const TypeDescriptor* d = typeDescriptor(code);
  return d && d->kind == TypeKind::array;
}
bool Types::isNotArray(TypeCode code) const { return !isArray(code); }
bool Types::isPointer(TypeCode code) const {
  const TypeDescriptor* d = typeDescriptor(code);
  return code == kTypeUntypedPointer || (d && d->kind == TypeKind::pointer);
}
bool Types::isFunctor(TypeCode code) const {
  const TypeDescriptor* d = typeDescriptor(code);
  return d && d->kind == TypeKind::functor;
}
bool Types::isCString(TypeCode code) const { return code == kTypeCstr; }

// LLVM types are unique within a context, so comparing addresses is enough. Two codes that both
// lack an LLVM type are not the same.
bool Types::sameLlvmType(TypeCode a, TypeCode b) const {
  llvm::Type* first = llvmType(a);
  return first != nullptr && first == llvmType(b);
}

// An unsigned type goes to a wider signed one where there is one: 255 of kTypeUint8 fits
// kTypeInt16. The 64-bit type keeps its width, and other codes come back unchanged.
TypeCode Types::signedCounterpart(TypeCode code) const {
  switch (code) {
    case kTypeUint8: return kTypeInt16;
    case kTypeUint16: return kTypeInt32;
    case kTypeUint32:
    case kTypeUint64: return kTypeInt64;
    default: return code;
  }
}

uint64_t Types::typeSize(TypeCode code) const {
  llvm::Type* type = llvmType(code);
  // Types without a size, such as opaque classes and functors, give 0. The size below includes
  // tail padding, so it is the distance between neighbours in an array.
  if (!isComplete(type)) return 0;
  return Jit::instance().dataLayout().getTypeAllocSize(type).getFixedValue();
}

// One JIT serves every layer, so both sizes come from the same target data.
uint64_t Types::typeSizeShared(TypeCode code) const { return typeSize(code); }

bool Types::isAnimationMixer(TypeCode code) { return isKindOf(kClassAnimationMixer, code); }
bool Types::isBrowser(TypeCode code) { return isKindOf(kClassBrowser, code); }
bool Types::isLayer(TypeCode code) { return isKindOf(kClassLayer, code); }
bool Types::isLight(TypeCode code) { return isKindOf(kClassLight, code); }
bool Types::isPass(TypeCode code) { return isKindOf(kClassPass, code); }
bool Types::isTechnique(TypeCode code) { return isKindOf(kClassTechnique, code); }
bool Types::isNativeWindow(TypeCode code) { return isKindOf(kClassNativeWindow, code); }
bool Types::isVisobj2d(TypeCode code) { return isKindOf(kClassVisobj2d, code); }
bool Types::isVisobj3d(TypeCode code) { return isKindOf(kClassVisobj3d, code); }
bool Types::isVisobjCamera(TypeCode code) { return isKindOf(kClassVisobjCamera, code); }
bool Types::isVisobjCameraAnd3d(TypeCode code) { return isKindOf(kClassVisobjCameraAnd3d, code); }
bool Types::isUniform(TypeCode code) { return isKindOf(kClassUniform, code); }
bool Types::isUniformTexture(TypeCode code) { return isKindOf(kClassUniformTexture, code); }

TypeCode Types::typeCodeOfNode(void* node) {
  auto* tree = static_cast<pANTLR3_BASE_TREE>(node);
  if (tree == nullptr) return kTypeNone;
  pANTLR3_STRING text = tree->getText(tree);
  if (text == nullptr || text->chars == nullptr) return kTypeNone;
  std::string name(reinterpret_cast<const char*>(text->chars), text->len);
  // The name as written wins, so a type declared with capitals is found before its text is
  // lowered. Only then are the basic names tried, with "STRING" read as "string", and last the
  // lookup of the lowered name.
  if (TypeCode code = typeCodeByName(name); code != kTypeNone) return code;
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const BasicTypeName& basic : kBasicTypeNames) {
    if (name == basic.name && basic.code != kTypeUntypedPointer) return basic.code;
  }
  return typeCodeByName(name);
}

}  // namespace quarix
