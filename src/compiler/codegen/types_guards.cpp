// Types: accesses the program must not make as written (an array element
// out of range, a member of a null object) go to a spare slot instead. The
// test is one compare and a branch the optimiser knows is rarely taken; the
// logging call sits out of line.
#include <llvm/IR/Constants.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/MDBuilder.h>
#include <llvm/IR/Module.h>

#include "compiler/codegen/guard_emission.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/spare_slot.h"
#include "compiler/codegen/types.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

}  // namespace

llvm::FunctionCallee spareSlotCallee(llvm::Module& module) {
  llvm::LLVMContext& llvmContext = module.getContext();
  llvm::Type* pointer = llvm::PointerType::get(llvmContext, 0);
  llvm::Type* i32 = llvm::Type::getInt32Ty(llvmContext);
  llvm::FunctionCallee spare =
      module.getOrInsertFunction(kSpareSlotSymbol, llvm::FunctionType::get(pointer, {pointer, i32, i32, i32}, false));
  if (auto* declared = llvm::dyn_cast<llvm::Function>(spare.getCallee())) {
    declared->addFnAttr(llvm::Attribute::Cold);
    declared->addFnAttr(llvm::Attribute::NoUnwind);
    // What the optimiser may assume of the cold path, so that it does not
    // keep a loop's variables in memory or its index tests in place for
    // it: the call returns, reads only the file name it is given, writes
    // only the log, and hands out zeroed bytes of its own, as an allocator
    // does, that no variable or array of the program overlaps. Each slot
    // is used by the one access that asked for it.
    declared->addFnAttr(llvm::Attribute::WillReturn);
    declared->setMemoryEffects(llvm::MemoryEffects::argMemOnly(llvm::ModRefInfo::Ref) |
                               llvm::MemoryEffects::inaccessibleMemOnly(llvm::ModRefInfo::ModRef));
    declared->addRetAttr(llvm::Attribute::NoAlias);
  }
  return spare;
}

void Types::defineSpareSlotSymbol() {
  defineAbsoluteSymbol(kSpareSlotSymbol, reinterpret_cast<const void*>(&quarixSpareSlot));
}

llvm::Value* Types::guardAddress(llvm::Value* valid, llvm::Value* address, TypeCode element, int32_t reason) {
  if (auto* known = llvm::dyn_cast<llvm::ConstantInt>(valid); known != nullptr && known->isOne()) return address;
  llvm::IRBuilder<>& b = builder();
  llvm::BasicBlock* here = b.GetInsertBlock();
  if (here == nullptr || module == nullptr) return address;
  llvm::Function* function = here->getParent();
  llvm::LLVMContext& llvmContext = function->getContext();

  llvm::BasicBlock* spareBlock = llvm::BasicBlock::Create(llvmContext, "spare", function);
  llvm::BasicBlock* joinBlock = llvm::BasicBlock::Create(llvmContext, "guarded", function);
  b.CreateCondBr(valid, joinBlock, spareBlock, llvm::MDBuilder(llvmContext).createBranchWeights(1 << 20, 1));

  b.SetInsertPoint(spareBlock);
  llvm::FunctionCallee spare = spareSlotCallee(*module);
  const uint64_t bytes = typeSize(element);
  TypedValue* file = cstrLiteral(wideStringToUtf8(sourceFile));
  llvm::Value* slot = b.CreateCall(spare, {file->value, b.getInt32(static_cast<uint32_t>(sourceLine)), b.getInt32(static_cast<uint32_t>(reason)),
                                           b.getInt32(static_cast<uint32_t>(bytes > 0x7fffffff ? 0x7fffffff : bytes))});
  b.CreateBr(joinBlock);

  b.SetInsertPoint(joinBlock);
  llvm::PHINode* merged = b.CreatePHI(address->getType(), 2);
  merged->addIncoming(address, here);
  merged->addIncoming(slot, spareBlock);
  return merged;
}

llvm::Value* Types::checkedElementAddress(TypeCode array, llvm::Value* base, llvm::Value* position) {
  llvm::IRBuilder<>& b = builder();
  const TypeDescriptor* descriptor = typeDescriptor(array);
  const uint32_t length = descriptor != nullptr && descriptor->size > 0 ? static_cast<uint32_t>(descriptor->size) : 0;
  // Unsigned: a negative index is out of range too.
  llvm::Value* valid = b.CreateICmpULT(position, b.getInt32(length));
  llvm::Value* address = b.CreateGEP(llvmType(array), base, {b.getInt32(0), position});
  return guardAddress(valid, address, componentType(array, 0), static_cast<int32_t>(SpareReason::arrayIndex));
}

}  // namespace quarix
