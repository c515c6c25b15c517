// Types: the statement dispatcher, statement lists, wrapped and expression
// statements, the line hook, the directives and the function optimiser.
#include <llvm/IR/BasicBlock.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Module.h>

#include "compiler/grammar/token_types.h"
#include "compiler/jit/jit.h"
#include "script/name_table.h"
#include "script/operator_code.h"
#include "compiler/codegen/types.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// Turns each parsed statement into code by its node type: control flow and directives are picked
// out first, and whatever is left falls through to a second switch for assignments, definitions
// and simple statements. Lists and wrapped statements recurse into the same dispatcher. Directives
// act while compiling: they flip shared flags or edit the macro table, so they touch only what is
// emitted after them. Temporaries gather in a shared list as expressions are emitted, and the
// statement that made them usually empties it at its end.
constexpr const char* kLineHookName = "source__v__PKci";

// The assignment tokens and the operator each applies, in token order.
struct AssignmentToken {
  int32_t token;
  int32_t op;
};
constexpr AssignmentToken kAssignmentTokens[] = {
    {TOK_ASSIGN, kOpAssign},          {TOK_ASSIGN_MUL, kOpMulAssign},      {TOK_ASSIGN_DIV, kOpDivAssign},
    {TOK_ASSIGN_ADD, kOpAddAssign},   {TOK_ASSIGN_SUB, kOpSubAssign},      {TOK_ASSIGN_BITWISE_OR, kOpOrAssign},
    {TOK_ASSIGN_BITWISE_AND, kOpAndAssign},
};

}  // namespace

void Types::emitStatement(void* node) {
  // Runs before the switch, so the directive that turns line numbers off still gets a hook call
  // itself, while the one that turns them on does not. A statement list gets one call for the list
  // and one more for each child.
  if (lineNumbers) emitLineHook();
  switch (nodeType(node)) {
    case TOK_IF: emitIf(node); return;
    case TOK_LOOP: emitLoop(node); return;
    case TOK_EXITLOOP: emitExitLoop(node); return;
    case TOK_RETURN:
      // Destructor calls come first because LLVM allows no instruction after the return that ends
      // a block.
      destroyTemporaries();
      emitReturn(node);
      return;
    case TOK_SWITCH: emitSwitch(node); return;
    case TOK_WITH: emitWith(node); return;
    // Only sets a flag. optimizeFunction reads it when it is handed a function, so the last such
    // directive emitted before that moment decides for the whole function.
    case TOK_HASH_OPTIMIZE: optimize = true; return;
    case TOK_HASH_NO_OPTIMIZE: optimize = false; return;
    case TOK_HASH_LINE_NUMBERS: lineNumbers = true; return;
    case TOK_HASH_NO_LINE_NUMBERS: lineNumbers = false; return;
    case TOK_HASH_IF: emitHashIf(node); return;
    case TOK_HASH_DEFINE: emitHashDefine(node); return;
    case TOK_HASH_UNDEFINE:
    case TOK_HASH_UNDEF: emitHashUndefine(node); return;
    case TOK_STATEMENTS: emitStatementList(node); return;
    case TOK_PREFIX_POSTFIX: emitWrappedStatement(node); return;
    case TOK_VARS: emitExpressionStatement(node); return;
    default: break;
  }
  emitDataStatement(node);
}

void Types::emitLineHook() {
  if (module == nullptr) return;
  // The runtime library declares it; a module holds it once first called.
  llvm::Function* hook = nullptr;
  for (TypeCode code : functionNames.named(internName("source"))) {
    const TypeDescriptor* functor = typeDescriptor(code);
    // The exact mangled name is compared because other overloads may share the plain name. The
    // search goes on if the match yields no callee.
    if (functor != nullptr && functor->mangledName == kLineHookName) hook = calleeInCurrentModule(functor);
    if (hook != nullptr) break;
  }
  if (hook == nullptr) return;
  // cstrLiteral caches by text, so repeated hook calls for one source file share a single global.
  TypedValue* file = cstrLiteral(wideStringToUtf8(sourceFile));
  TypedValue* line = int32Constant(sourceLine);
  if (file == nullptr || line == nullptr) return;
  Jit::instance().builder().CreateCall(hook->getFunctionType(), hook, {file->value, line->value});
}

void Types::emitStatementList(void* node) {
  const int32_t count = nodeChildCount(node);
  for (int32_t i = 0; i < count; ++i) {
    void* child = nodeChild(node, i);
    if (child == nullptr) continue;
    // Leaves the whole list, not just this child: nothing after an unreachable statement is
    // emitted.
    if (checkUnreachable(child)) return;
    emitStatement(child);
  }
}

void Types::emitWrappedStatement(void* node) {
  const int32_t count = nodeChildCount(node);
  void* prefix = nullptr;
  void* statement = nullptr;
  void* postfix = nullptr;
  // A statement list at index 0 is the prefix and one at a later index is the postfix; any other
  // node is the statement itself. With children (x, list) the list has index 1, so it runs after
  // x.
  for (int32_t i = 0; i < count; ++i) {
    void* child = nodeChild(node, i);
    if (nodeType(child) == TOK_STATEMENTS) {
      (i == 0 ? prefix : postfix) = child;
    } else {
      statement = child;
    }
  }
  if (prefix != nullptr) emitStatement(prefix);
  if (statement != nullptr) emitStatement(statement);
  if (postfix != nullptr) emitStatement(postfix);
}

void Types::emitExpressionStatement(void* node) {
  const int32_t count = nodeChildCount(node);
  for (int32_t i = 0; i < count; ++i) {
    void* child = nodeChild(node, i);
    if (child == nullptr) continue;
    // Break rather than return, so the temporaries of children already emitted still reach
    // destroyTemporaries below.
    if (checkUnreachable(child)) break;
    const int32_t type = nodeType(child);
    if (type == TOK_INC || type == TOK_DEC) {
      emitIncrementStatement(child, type == TOK_INC ? kOpAdd : kOpSub);
    } else {
      emitExpression(child);
    }
  }
  // An increment child has already emptied the list by now. A second call is harmless, since
  // destroyTemporaries swaps the list out and emits nothing when it is empty.
  destroyTemporaries();
}

void Types::emitHashIf(void* node) {
  // Raised only while the condition is emitted; the chosen branch is compiled with the flag down.
  inHashIf = true;
  TypedValue* condition = convertValue(emitExpression(nodeChild(node, 0)), kTypeBool);
  inHashIf = false;
  // The condition goes through the ordinary expression code and must come out as an LLVM integer
  // constant. Anything else, a failed expression included, is reported and neither branch is
  // emitted.
  auto* constant = condition == nullptr ? nullptr : llvm::dyn_cast<llvm::ConstantInt>(condition->value);
  if (constant == nullptr) {
    report(1, "expected a constant value.");
    return;
  }
  // Only the chosen branch is emitted, so names in the other are never looked up. The third child,
  // the alternative, may be absent, and then a false condition emits nothing.
  if (!constant->isZero()) {
    emitStatement(nodeChild(node, 1));
  } else if (nodeChildCount(node) > 2) {
    emitStatement(nodeChild(node, 2));
  }
}

// The value is emitted once, here, and each later use finds that same value. A name defined
// without a value becomes the int32 1.
void Types::emitHashDefine(void* node) {
  void* name = nodeChild(node, 0);
  TypedValue* value =
      nodeChildCount(node) > 1 ? emitExpression(nodeChild(node, 1)) : convertValue(oneValue, kTypeInt32);
  defineMacro(nodeTextLower(name), value);
}

// Hides only the newest definition: after defining a as 1 and then as 2, one undefine makes a read
// as 1 again. Lower-casing matches emitHashDefine.
void Types::emitHashUndefine(void* node) { undefineMacro(nodeTextLower(nodeChild(node, 0))); }

// Declarations, assignments, definitions and the other simple statements.
void Types::emitDataStatement(void* node) {
  const int32_t type = nodeType(node);
  // Tried before the switch, so a single table row is enough to add another compound assignment.
  for (const AssignmentToken& assignment : kAssignmentTokens) {
    if (assignment.token != type) continue;
    emitAssignment(node, assignment.op);
    destroyTemporaries();
    return;
  }
  switch (type) {
    case TOK_CONSTANT: emitConstantStatement(node); return;
    case TOK_DEFINE: emitClassDefinition(node); return;
    case TOK_METHOD: emitMethod(node); return;
    case TOK_RAISE:
      emitRaise(node);
      destroyTemporaries();
      return;
    case TOK_INSTANCE: emitInstance(node); return;
    case TOK_PROPERTY:
      emitProperty(node);
      destroyTemporaries();
      return;
    case TOK_PRINT: emitPrint(node); return;
    case TOK_PRINTLN: emitPrintln(node); return;
    case TOK_DELETE: emitDelete(node); return;
    case TOK_INC: emitIncrementStatement(node, kOpAdd); return;
    case TOK_DEC: emitIncrementStatement(node, kOpSub); return;
    case TOK_IN:
      emitTimed(node);
      destroyTemporaries();
      return;
    case TOK_LOCALS:
      emitLocal(node);
      destroyTemporaries();
      return;
    case TOK_TYPE_DEFS: emitMemberReset(node); return;
    default: return;  // EVERY, EVENT and the rest produce no code
  }
}

void Types::emitIncrementStatement(void* node, int32_t op) {
  emitIncrement(node, op);
  destroyTemporaries();
}

void Types::optimizeFunction(llvm::Function* function) {
  // A declaration has no body for the passes to work on.
  if (!optimize || function == nullptr || function->isDeclaration()) return;
  runFunctionPasses(*function);
}

}  // namespace quarix
