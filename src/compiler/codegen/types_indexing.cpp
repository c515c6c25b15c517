// Types: indexing with brackets: characters of strings, elements of fixed
// arrays and values of maps.
#include <llvm/IR/Constants.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Intrinsics.h>
#include <llvm/IR/MDBuilder.h>

#include "compiler/jit/jit.h"
#include "script/operator_code.h"
#include "script/record_layouts.h"
#include "compiler/codegen/types.h"

namespace quarix {
namespace {

llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

llvm::Value* byteOffset(llvm::Value* record, size_t offset) {
  return builder().CreateConstInBoundsGEP1_64(builder().getInt8Ty(), record, offset);
}

llvm::Value* loadField(llvm::Type* type, llvm::Value* record, size_t offset) {
  return builder().CreateAlignedLoad(type, byteOffset(record, offset), Jit::instance().dataLayout().getABITypeAlign(type));
}

// Branches to `likely` when `condition` holds, nearly always.
void branchLikely(llvm::Value* condition, llvm::BasicBlock* likely, llvm::BasicBlock* unlikely) {
  llvm::MDBuilder weights(builder().getContext());
  builder().CreateCondBr(condition, likely, unlikely, weights.createBranchWeights(1 << 20, 1));
}

}  // namespace

llvm::Value* Types::integerKeyCell(TypeCode element, llvm::Value* mapVariable, llvm::Value* key, bool create,
                                   const std::function<llvm::Value*()>& viaNative) {
  // Only elements kept in the cell itself; arrays and wide values are
  // stored apart and made by the native.
  llvm::Type* value = llvmType(element);
  const bool inCell = value != nullptr && (value->isIntegerTy() || value->isFloatingPointTy() || value->isPointerTy());
  const bool arrayElement = isPointer(element) && isArray(componentType(element, 0));
  llvm::BasicBlock* here = builder().GetInsertBlock();
  if (!inCell || arrayElement || here == nullptr) return viaNative();

  // Few blocks and no branch that selects can replace: the cheap tier
  // keeps every value that crosses a block in memory.
  llvm::IRBuilder<>& b = builder();
  llvm::Function* function = here->getParent();
  llvm::Type* pointer = b.getPtrTy();
  llvm::Type* i32 = b.getInt32Ty();
  llvm::Type* i64 = b.getInt64Ty();
  auto block = [&](const char* name) { return llvm::BasicBlock::Create(b.getContext(), name, function); };
  llvm::BasicBlock* nativeBlock = block("map.native");
  llvm::BasicBlock* joinBlock = block("map.cell");

  // The variable is nearly always one the optimiser knows to exist.
  llvm::Value* variableExists = b.CreateIsNotNull(mapVariable);
  if (auto* known = llvm::dyn_cast<llvm::ConstantInt>(variableExists); known == nullptr || !known->isOne()) {
    llvm::BasicBlock* loadBlock = block("map.variable");
    branchLikely(variableExists, loadBlock, nativeBlock);
    b.SetInsertPoint(loadBlock);
  }
  llvm::Value* handle = b.CreateAlignedLoad(pointer, mapVariable, llvm::Align(8));
  llvm::BasicBlock* keysBlock = block("map.keys");
  branchLikely(b.CreateIsNotNull(handle), keysBlock, nativeBlock);

  // The handle's copy of the capacity is 0 while there is no key space
  // and for elements kept out of line: the native's.
  b.SetInsertPoint(keysBlock);
  llvm::Value* capacity = loadField(i32, handle, offsetof(MapHandleLayout, denseCapacity));
  // Unsigned: negative keys and keys past the dense part go to the native,
  // which also grows the part for an append.
  llvm::BasicBlock* denseBlock = block("map.dense");
  branchLikely(b.CreateICmpULT(key, capacity), denseBlock, nativeBlock);

  b.SetInsertPoint(denseBlock);
  llvm::Value* keys = loadField(pointer, handle, offsetof(MapHandleLayout, integerMap));
  // Chunk 0 holds keys 0..15; chunk c > 0 those whose highest bit is bit
  // c+3, and starts at that bit (which for keys below 16 is cleared).
  llvm::Value* leadingZeros =
      b.CreateBinaryIntrinsic(llvm::Intrinsic::ctlz, b.CreateOr(key, kDenseFirstChunk - 1), b.getTrue());
  llvm::Value* chunk = b.CreateSub(b.getInt32(32 - std::bit_width(kDenseFirstChunk) + 1), leadingZeros);
  llvm::Value* start = b.CreateAnd(b.CreateLShr(b.getInt32(0x80000000u), leadingZeros), ~(kDenseFirstChunk - 1));
  llvm::Value* chunks = loadField(pointer, keys, offsetof(DenseCellsLayout, chunks));
  llvm::Value* cells =
      b.CreateAlignedLoad(pointer, b.CreateInBoundsGEP(pointer, chunks, b.CreateZExt(chunk, i64)), llvm::Align(8));
  llvm::Value* cell = b.CreateInBoundsGEP(i64, cells, b.CreateZExt(b.CreateSub(key, start), i64));
  if (create) {
    // The key is present from now on; counted once.
    llvm::Value* presence = loadField(pointer, keys, offsetof(DenseCellsLayout, presence));
    llvm::Value* wordAddress = b.CreateInBoundsGEP(i64, presence, b.CreateZExt(b.CreateLShr(key, 6), i64));
    llvm::Value* word = b.CreateAlignedLoad(i64, wordAddress, llvm::Align(8));
    llvm::Value* bit = b.CreateShl(b.getInt64(1), b.CreateZExt(b.CreateAnd(key, 63), i64));
    llvm::Value* isNew = b.CreateICmpEQ(b.CreateAnd(word, bit), b.getInt64(0));
    b.CreateAlignedStore(b.CreateOr(word, bit), wordAddress, llvm::Align(8));
    llvm::Value* countAddress = byteOffset(keys, offsetof(DenseCellsLayout, present));
    llvm::Value* count = b.CreateAlignedLoad(i32, countAddress, llvm::Align(4));
    b.CreateAlignedStore(b.CreateAdd(count, b.CreateZExt(isNew, i32)), countAddress, llvm::Align(4));
  }
  // Reading needs no bit: the cell of an absent key reads zero, as the
  // native's stand-in does.
  b.CreateBr(joinBlock);

  b.SetInsertPoint(nativeBlock);
  llvm::Value* served = viaNative();
  llvm::BasicBlock* servedBlock = b.GetInsertBlock();
  b.CreateBr(joinBlock);

  b.SetInsertPoint(joinBlock);
  llvm::PHINode* merged = b.CreatePHI(pointer, 2);
  merged->addIncoming(cell, denseBlock);
  merged->addIncoming(served, servedBlock);
  return merged;
}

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
  // A map parameter arrives as its value: it becomes a local of its own,
  // indexed below as a map variable is.
  if (isMap(indexed->code)) localizeArgument(indexed);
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
