// Types: indexing with brackets: characters of strings, elements of fixed
// arrays and values of maps.
#include <llvm/IR/Constants.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Intrinsics.h>
#include <llvm/IR/MDBuilder.h>

#include "compiler/types/jit.h"
#include "script/operator_code.h"
#include "script/record_layouts.h"
#include "compiler/types/types.h"

namespace quarix {
namespace {

llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

llvm::Value* byteOffset(llvm::Value* record, size_t offset) {
  return builder().CreateConstInBoundsGEP1_64(builder().getInt8Ty(), record, offset);
}

llvm::Value* loadField(llvm::Type* type, llvm::Value* record, size_t offset) {
  return builder().CreateAlignedLoad(type, byteOffset(record, offset), llvm::Align(type->isIntegerTy(8) ? 1 : 4));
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

  llvm::IRBuilder<>& b = builder();
  llvm::LLVMContext& llvmContext = b.getContext();
  llvm::Function* function = here->getParent();
  llvm::Type* pointer = b.getPtrTy();
  llvm::Type* i32 = b.getInt32Ty();
  llvm::Type* i64 = b.getInt64Ty();
  auto block = [&](const char* name) { return llvm::BasicBlock::Create(llvmContext, name, function); };
  llvm::BasicBlock* handleBlock = block("map.handle");
  llvm::BasicBlock* keysBlock = block("map.keys");
  llvm::BasicBlock* denseBlock = block("map.dense");
  llvm::BasicBlock* addBlock = create ? block("map.add") : nullptr;
  llvm::BasicBlock* nativeBlock = block("map.native");
  llvm::BasicBlock* joinBlock = block("map.cell");

  // A map variable that is null, a map not made yet, or one whose elements
  // live out of line: the native's.
  branchLikely(b.CreateIsNotNull(mapVariable), handleBlock, nativeBlock);
  b.SetInsertPoint(handleBlock);
  llvm::Value* handle = b.CreateAlignedLoad(pointer, mapVariable, llvm::Align(8));
  branchLikely(b.CreateIsNotNull(handle), keysBlock, nativeBlock);

  b.SetInsertPoint(keysBlock);
  llvm::Value* outOfLine = loadField(b.getInt8Ty(), handle, offsetof(MapHandleLayout, outOfLine));
  llvm::Value* keys = loadField(pointer, handle, offsetof(MapHandleLayout, integerMap));
  llvm::Value* usable = b.CreateAnd(b.CreateIsNotNull(keys), b.CreateICmpEQ(outOfLine, b.getInt8(0)));
  llvm::BasicBlock* capacityBlock = block("map.capacity");
  branchLikely(usable, capacityBlock, nativeBlock);

  // Unsigned: negative keys and keys past the dense part go to the native,
  // which also grows the part for an append.
  b.SetInsertPoint(capacityBlock);
  llvm::Value* capacity = loadField(i32, keys, offsetof(DenseCellsLayout, capacity));
  branchLikely(b.CreateICmpULT(key, capacity), denseBlock, nativeBlock);

  b.SetInsertPoint(denseBlock);
  llvm::Value* presence = loadField(pointer, keys, offsetof(DenseCellsLayout, presence));
  llvm::Value* wordAddress = b.CreateInBoundsGEP(i64, presence, b.CreateZExt(b.CreateLShr(key, 6), i64));
  llvm::Value* word = b.CreateAlignedLoad(i64, wordAddress, llvm::Align(8));
  llvm::Value* bit = b.CreateShl(b.getInt64(1), b.CreateZExt(b.CreateAnd(key, 63), i64));
  llvm::Value* present = b.CreateICmpNE(b.CreateAnd(word, bit), b.getInt64(0));
  // Chunk 0 holds keys 0..15; chunk c > 0 starts at the key's highest bit.
  llvm::Value* leadingZeros =
      b.CreateBinaryIntrinsic(llvm::Intrinsic::ctlz, b.CreateOr(key, kDenseFirstChunk - 1), b.getFalse());
  llvm::Value* width = b.CreateSub(b.getInt32(32), leadingZeros);
  llvm::Value* chunk = b.CreateSub(width, b.getInt32(std::bit_width(kDenseFirstChunk) - 1));
  llvm::Value* start = b.CreateSelect(b.CreateICmpULT(key, b.getInt32(kDenseFirstChunk)), b.getInt32(0),
                                      b.CreateShl(b.getInt32(1), b.CreateSub(width, b.getInt32(1))));
  llvm::Value* chunks = loadField(pointer, keys, offsetof(DenseCellsLayout, chunks));
  llvm::Value* cells =
      b.CreateAlignedLoad(pointer, b.CreateInBoundsGEP(pointer, chunks, b.CreateZExt(chunk, i64)), llvm::Align(8));
  llvm::Value* cell = b.CreateInBoundsGEP(i64, cells, b.CreateZExt(b.CreateSub(key, start), i64));
  branchLikely(present, joinBlock, create ? addBlock : nativeBlock);

  if (create) {
    // A new key inside the part: its bit, the count and a zero cell, as
    // the map itself makes one.
    b.SetInsertPoint(addBlock);
    b.CreateAlignedStore(b.CreateOr(word, bit), wordAddress, llvm::Align(8));
    llvm::Value* countAddress = byteOffset(keys, offsetof(DenseCellsLayout, present));
    b.CreateAlignedStore(b.CreateAdd(b.CreateAlignedLoad(i32, countAddress, llvm::Align(4)), b.getInt32(1)),
                         countAddress, llvm::Align(4));
    b.CreateAlignedStore(b.getInt64(0), cell, llvm::Align(8));
    b.CreateBr(joinBlock);
  }

  b.SetInsertPoint(nativeBlock);
  llvm::Value* served = viaNative();
  llvm::BasicBlock* servedBlock = b.GetInsertBlock();
  b.CreateBr(joinBlock);

  b.SetInsertPoint(joinBlock);
  llvm::PHINode* merged = b.CreatePHI(pointer, create ? 3 : 2);
  merged->addIncoming(cell, denseBlock);
  if (create) merged->addIncoming(cell, addBlock);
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
