#pragma once
// The compiler steps a program load and an evaluation take after parsing:
// declare the queued functions, compile the statement list into the
// function being emitted, and finish that function.

#include "compiler/grammar/parser_hooks.h"

namespace llvm {
class Function;
}

namespace quarix {

class Layer;
struct TypedValue;

// Declares the functions queued by the parse: methods first, then events.
void declareQueuedFunctions(Layer& layer);
// Compiles the statement list into the current function. False when it
// cannot be compiled.
bool emitProgramStatements(Layer& layer, SyntaxNode statements);
// Ends the current function with "return 0" unless it already ends.
void terminateEntryFunction(Layer& layer, llvm::Function* function);
// terminateEntryFunction, then optimises the function.
void finishEntryFunction(Layer& layer, llvm::Function* function);
// A name that denotes a value everywhere in the program ("pi").
void defineGlobalValue(Layer& layer, const std::string& name, TypedValue* value);

}  // namespace quarix
