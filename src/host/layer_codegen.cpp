#include "host/layer_codegen.h"

#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>

#include "compiler/grammar/syntax_tree.h"
#include "compiler/types/jit.h"
#include "host/quarix_layer.h"
#include "support/log.h"

namespace quarix {

// The statement compiler has not landed yet: only empty programs compile.
void declareQueuedFunctions(Layer&) {}

bool emitProgramStatements(Layer&, SyntaxNode statements) {
  for (int i = 0; i < nodeChildCount(statements); ++i) {
    if (nodeText(nodeChild(statements, i)) == "NL") continue;
    logPrintf(kLogError, "%s", "statements cannot be compiled by this build yet.");
    return false;
  }
  return true;
}

void finishEntryFunction(Layer& layer, llvm::Function* function) {
  llvm::IRBuilder<>& builder = Jit::instance().builder();
  llvm::BasicBlock* block = builder.GetInsertBlock();
  if (block != nullptr && block->getTerminator() == nullptr) {
    builder.CreateRet(llvm::ConstantInt::get(function->getReturnType(), 0));
  }
  if (layer.optimize) layer.runFunctionPasses(*function);
}

void defineGlobalValue(Layer&, const std::string&, TypedValue*) {}

}  // namespace quarix
