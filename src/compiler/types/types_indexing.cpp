// Types: indexing with brackets: characters of strings, elements of fixed
// arrays and values of maps.
#include <llvm/IR/Constants.h>
#include <llvm/IR/IRBuilder.h>

#include "compiler/types/jit.h"
#include "script/operator_code.h"
#include "compiler/types/types.h"

namespace quarix {
namespace {

llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

}  // namespace

TypedValue* Types::indexString(TypedValue* text, TypedValue* index, bool asAddress) {
  TypedValue* position = convertValue(index, kTypeInt32);
  if (position == nullptr) return nullptr;
  TypedValue* character = callByName(std::string(operatorName(kOpIndex)), false, pointerTypeOfCode(kTypeUint16),
                                     {text, position});
  // A string parameter indexed for writing becomes a local of its own first.
  if (asAddress) localizeArgument(text);
  return character;
}

TypedValue* Types::emitIndexExpression(void* node, TypedValue* receiver, bool asAddress) {
  void* target = nodeChild(node, 0);
  TypedValue* indexed = emitNameExpression(target, receiver, true);
  if (indexed == nullptr) return nullptr;
  TypedValue* index = emitExpression(nodeChild(node, 1));
  if (index == nullptr) return nullptr;

  if (indexed->code == kTypeString) return nameResult(indexString(indexed, index, asAddress), asAddress);
  const TypeCode pointee = isPointer(indexed->code) ? componentType(indexed->code, 0) : kTypeNone;
  if (pointee == kTypeString) return nameResult(indexString(loadValue(indexed), index, asAddress), asAddress);

  if (isArray(pointee)) {
    TypedValue* position = convertValue(index, kTypeInt32);
    if (position == nullptr) return nullptr;
    const TypeCode element = componentType(pointee, 0);
    llvm::Value* address = checkedElementAddress(pointee, indexed->value, position->value);
    return nameResult(makeValue(pointerTypeOfCode(element), address), asAddress);
  }

  if (isMap(pointee)) {
    TypedValue* key = index;
    if (key->code == kTypeCstr) {
      key = convertValue(key, kTypeString);
    } else if (key->code != kTypeString) {
      key = convertValue(key, kTypeInt32);
    }
    if (key == nullptr) return nullptr;
    const TypeCode element = componentType(pointee, 0);
    const TypeCode value = isArray(element) ? pointerTypeOfCode(element) : element;
    // The reading and the creating "ix" differ by their result type.
    const TypeCode result = asAddress ? pointerTypeOfCode(value) : value;
    return callByName(std::string(operatorName(kOpIndex)), false, result, {indexed, key});
  }

  if (!isPointer(indexed->code) || !isPointer(pointee)) {
    report(2, "can't dereference '%s'.", nodeTextLower(target).c_str());
    return nullptr;
  }
  // The address of a reference, indexed: an element pointer over the
  // variable with its own type.
  TypedValue* position = convertValue(index, kTypeInt32);
  if (position == nullptr) return nullptr;
  llvm::Value* address = builder().CreateInBoundsGEP(llvmType(pointee), indexed->value, {position->value});
  return nameResult(makeValue(indexed->code, address), asAddress);
}

}  // namespace quarix
