#pragma once
// Evaluates one script expression through the code generator: parses
// "x = EXPR", emits EXPR into a function of its own, converts the value to a
// requested type, stores it into an 8-byte cell and runs the function.
// Globals are native cells the test owns, so reading them is a run-time load.
//
//   ExpressionRun r = evaluate("a + 1", {{"a", kTypeUint8, 200}}, kTypeInt32);
//   EXPECT_EQ(r.code, kTypeUint32);    // the expression's own type
//   EXPECT_EQ(r.asInt(), 201);

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/raw_ostream.h>

#include "codegen/codegen_harness.h"
#include "compiler/grammar/syntax_tree.h"
#include "compiler/grammar/token_types.h"
#include "compiler/codegen/expression_support.h"

namespace quarix::test {

// A global of the expression: its type and the bits of its initial value
// (the low bytes, little-endian, as wide as the type).
struct ExpressionGlobal {
  std::string name;
  TypeCode code = kTypeInt32;
  uint64_t bits = 0;
};

inline uint64_t realBits(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
inline uint64_t real32Bits(float x) {
  uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

struct ExpressionRun {
  bool parsed = false;
  bool hasValue = false;    // the expression yielded a value
  TypeCode code = kTypeNone;  // its type code before the conversion
  bool isConstant = false;  // the value was folded at compile time
  bool convertedConstant = false;  // the converted value is a constant
  std::string constantText;  // the text of a cstr literal result
  bool verified = false;
  std::string verifierText;
  std::string ir;
  bool ran = false;
  uint64_t bits = 0;        // the converted value's bytes
  std::string log;
  std::vector<std::string> diagnostics;

  int64_t asInt() const { return static_cast<int64_t>(bits); }
  uint64_t asUnsigned() const { return bits; }
  double asReal() const {
    double x = 0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  }
  bool hasDiagnostic(const std::string& text) const {
    for (const std::string& line : diagnostics) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

struct ExpressionOptions {
  // Runs after the built-ins are declared, before the globals, the parse and
  // the class layout: classes, members, natives and globals of the test.
  std::function<void(Types&)> declare;
  // Runs after the globals are defined, inside the function being emitted.
  std::function<void(Types&)> prepare;
  // Emits the value instead of emitExpression (given the expression node).
  std::function<TypedValue*(Types&, void*)> emit;
  bool inHashIf = false;
};

// The expression node of "x = EXPR".
inline void* expressionNode(SyntaxNode statements) {
  SyntaxNode statement = nodeChild(statements, 0);
  if (nodeType(statement) == TOK_PREFIX_POSTFIX) statement = nodeChild(statement, 0);
  SyntaxNode values = nodeChild(statement, 1);
  return nodeChild(values, 0);
}

// `result` kTypeNone stores nothing (for expressions without a value).
inline ExpressionRun evaluate(const std::string& expression, const std::vector<ExpressionGlobal>& globals,
                              TypeCode result, const ExpressionOptions& options = {}) {
  ExpressionRun run;
  TempDir folder;
  const std::string logPath = folder.file("log.txt");
  setLogFilePath(logPath);
  std::vector<uint64_t> cells(globals.size() + 1, 0);
  uint64_t out = 0;
  {
    Types types;
    types.beginModule("expression.q");
    types.pushScope();
    types.declareBuiltinTypes();
    llvm::Type* int32Type = types.llvmType(kTypeInt32);
    types.zeroValue = types.makeValue(kTypeInt32, llvm::Constant::getNullValue(int32Type));
    types.oneValue = types.makeValue(kTypeInt32, llvm::ConstantInt::get(int32Type, 1));
    types.undefValue = types.makeValue(kTypeInt32, llvm::UndefValue::get(int32Type));
    if (options.declare) options.declare(types);
    for (size_t i = 0; i < globals.size(); ++i) {
      cells[i] = globals[i].bits;
      types.defineModuleGlobal(globals[i].name, globals[i].code, &cells[i]);
    }
    CodegenHooks hooks(types);
    ScriptParser parser(hooks);
    SyntaxNode tree = parser.parse("x = " + expression + "\n", "expression.q");
    run.parsed = tree != nullptr && parser.errorCount() == 0;
    if (run.parsed) {
      llvm::IRBuilder<>& builder = Jit::instance().builder();
      auto* pointer = llvm::PointerType::get(types.context(), 0);
      auto* type = llvm::FunctionType::get(llvm::Type::getVoidTy(types.context()), {pointer}, false);
      auto* function =
          llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, "evaluate", types.currentModule());
      builder.SetInsertPoint(llvm::BasicBlock::Create(types.context(), "entry", function));
      llvm::Instruction* marker = llvm::CastInst::Create(llvm::Instruction::BitCast, types.zeroValue->value, int32Type,
                                                         "alloca point", builder.GetInsertBlock());
      types.allocaPoints.push_back(marker);
      types.layoutPendingClasses(true);
      types.inHashIf = options.inHashIf;
      if (options.prepare) options.prepare(types);
      void* node = expressionNode(tree);
      TypedValue* value = options.emit ? options.emit(types, node) : types.emitExpression(node);
      types.inHashIf = false;
      run.hasValue = value != nullptr;
      if (value != nullptr) {
        run.code = value->code;
        run.isConstant = value->value != nullptr && llvm::isa<llvm::Constant>(value->value);
        if (auto text = constantCstrText(value)) run.constantText = *text;
        if (result != kTypeNone) {
          TypedValue* converted = types.convertValue(value, result);
          if (converted != nullptr && converted->value != nullptr && converted->code == result) {
            run.convertedConstant = llvm::isa<llvm::Constant>(converted->value);
            builder.CreateStore(converted->value, function->getArg(0));
          }
        }
      }
      types.destroyTemporaries();
      builder.CreateRetVoid();
      types.allocaPoints.pop_back();
      llvm::raw_string_ostream irText(run.ir);
      types.currentModule()->print(irText, nullptr);
      llvm::raw_string_ostream complaint(run.verifierText);
      run.verified = !llvm::verifyModule(*types.currentModule(), &complaint);
      if (run.verified && types.submitModule()) {
        auto* entry = reinterpret_cast<void (*)(uint64_t*)>(types.lookupSymbol("evaluate"));
        if (entry != nullptr) {
          entry(&out);
          run.ran = true;
        }
      }
    }
  }
  setLogFilePath("");
  run.bits = out;
  run.log = readFile(logPath);
  CodegenRun split;
  split.log = run.log;
  splitLog(split);
  run.diagnostics = split.diagnostics;
  return run;
}

}  // namespace quarix::test
