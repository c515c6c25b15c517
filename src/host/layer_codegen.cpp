/*
 * Turns a parsed unit into code through the layer and the JIT's shared builder, which must already
 * stand in the function being emitted. Functions are declared before the statements, and the
 * function is closed last. emitProgramStatements pushes an alloca marker that
 * terminateEntryFunction pops, so the two belong together.
 */
#include "host/layer_codegen.h"

#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/InstrTypes.h>

#include "compiler/jit/jit.h"
#include "host/quarix_layer.h"

namespace quarix {

void declareQueuedFunctions(Layer& layer) {
  for (DeclarationEntry& entry : layer.methodDeclarations) layer.declareScriptFunction(entry);
  for (DeclarationEntry& entry : layer.eventDeclarations) layer.declareScriptFunction(entry);
}

bool emitProgramStatements(Layer& layer, SyntaxNode statements) {
  llvm::IRBuilder<>& builder = Jit::instance().builder();
  // Local variables of the entry function are allocated before this marker.
  llvm::Instruction* allocaPoint =
      llvm::CastInst::Create(llvm::Instruction::BitCast, layer.zeroValue->value, layer.llvmType(kTypeInt32),
                             "alloca point", builder.GetInsertBlock());
  layer.allocaPoints.push_back(allocaPoint);
  layer.emitStatement(statements);
  return true;
}

void terminateEntryFunction(Layer& layer, llvm::Function* function) {
  llvm::IRBuilder<>& builder = Jit::instance().builder();
  llvm::BasicBlock* block = builder.GetInsertBlock();
  // A block may hold one terminator, at its end, so one already closed gets neither clean-up code
  // nor a return.
  if (block != nullptr && block->getTerminator() == nullptr) {
    // Must precede the return, as nothing can follow it in the block.
    layer.destroyTemporaries();
    builder.CreateRet(llvm::ConstantInt::get(function->getReturnType(), 0));
  }
  if (!layer.allocaPoints.empty()) layer.allocaPoints.pop_back();
}

void finishEntryFunction(Layer& layer, llvm::Function* function) {
  terminateEntryFunction(layer, function);
  layer.optimizeFunction(function);
}

void defineGlobalValue(Layer& layer, const std::string& name, TypedValue* value) {
  layer.defineGlobalSymbol(name, value);
}

}  // namespace quarix
