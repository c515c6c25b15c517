#pragma once
// The records that describe script types, their members and constants, and
// the typed values that code generation passes around.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/type_code.h"

namespace llvm {
class Type;
class Value;
class Function;
class AttributeList;
}  // namespace llvm

namespace quarix {

class Types;
struct TypedValue;

// Emits code in place of a member access: takes the object (or a pointer to
// it) and returns the member's address or value.
using MemberEmitter = TypedValue* (*)(Types& types, TypedValue* object);
// Emits code in place of a call: takes the arguments, returns the result.
using MethodEmitter = TypedValue* (*)(Types& types, const std::vector<TypedValue*>& arguments);

// A value during code generation: its script type and its LLVM value.
struct TypedValue {
  TypeCode code = kTypeNone;
  llvm::Value* value = nullptr;
};

// One member of a class or value type.
struct MemberRecord {
  std::string name;
  int32_t nameId = -1;
  TypeCode code = kTypeNone;  // kTypeNone while a pending member is unresolved
  MemberEmitter addressEmitter = nullptr;
  MemberEmitter valueEmitter = nullptr;
  TypedValue* onSet = nullptr;
  TypedValue* onGet = nullptr;
  std::vector<int32_t> indexPath;  // element indices from the owner's data
  bool isInstance = false;
  bool isEvent = false;
  // A method a library declares is found as a member, but its function is
  // the native and the record gives it no element: the library's records
  // hold only the data members after the object header.
  bool inRecord = true;
  // METHOD, EVENT or type-definition node of a pending member. The `Types`
  // keeps the syntax tree alive for its whole life (retainSyntaxTree).
  void* declaration = nullptr;
};

// One named constant of a type.
struct ConstantRecord {
  std::string name;
  int32_t nameId = -1;
  TypeCode code = kTypeNone;
  TypedValue* value = nullptr;  // null when the kind carries no value
};

struct TypeDescriptor {
  std::string name;
  std::string mangledName;
  // Small fields go in pairs: a few thousand descriptors are made at every
  // start, and the padding between lone ones was 24 of their 440 bytes.
  int32_t nameId = -1;
  TypeCode code = kTypeNone;
  std::vector<ConstantRecord*> constants;
  std::vector<MemberRecord*> members;
  std::vector<MemberRecord*> fields;
  TypeDescriptor* pointerType = nullptr;
  TypeDescriptor* mapType = nullptr;
  std::vector<TypeDescriptor*> arrayTypes;
  std::vector<TypeDescriptor*> components;
  // Class types: an identified struct, opaque until laid out. Functors: null
  // until Types::functionType first makes it.
  llvm::Type* llvmType = nullptr;
  TypeKind kind = TypeKind::basic;
  int32_t size = 0;  // array
  void* definition = nullptr;
  // Whether a class code is this class or derives from it, by code, sorted;
  // a list, since most descriptors never answer and an empty one is small.
  std::vector<std::pair<TypeCode, bool>> kindOfMemo;
  Types* owner = nullptr;
  uint64_t ownerSerial = 0;  // the owner's serial: unlike its address, never reused

  // functor
  TypeCode returnCode = kTypeNone;
  bool variadic = false;
  bool returnZeroExtended = false;  // the attribute list: zeroext on the result
  std::vector<TypeCode> paramCodes;
  llvm::Function* function = nullptr;
  void* nativeAddress = nullptr;
  MethodEmitter inlineEmitter = nullptr;

  // class
  std::vector<TypeDescriptor*> bases;
  TypedValue* constructor = nullptr;
  TypedValue* destructor = nullptr;
  void* destructorNative = nullptr;
  void* setFocusNative = nullptr;
  void* clearFocusNative = nullptr;
};

// The element of a class record (or value type) that holds the member at
// `position` of its `members`: the bases come first, then one element per
// member that has one. -1 for a member without an element.
inline int32_t recordElementOf(const TypeDescriptor& owner, size_t position) {
  if (position >= owner.members.size() || !owner.members[position]->inRecord) return -1;
  int32_t element = owner.kind == TypeKind::klass ? static_cast<int32_t>(owner.bases.size()) : 0;
  for (size_t i = 0; i < position; ++i) {
    if (owner.members[i]->inRecord) ++element;
  }
  return element;
}

}  // namespace quarix
