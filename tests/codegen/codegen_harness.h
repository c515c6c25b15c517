#pragma once
// Compiles a script text with a fresh `Types` the way a program load does
// (built-ins, the outer scope, main's entry block, the statement list),
// verifies the module, runs "main__i__v" and hands back the log.
//
//   CodegenRun run = compileAndRun("x = 1 + 2\nPRINTLN x\n");
//   EXPECT_TRUE(run.verified) << run.verifierText << run.ir;
//   EXPECT_EQ(run.log, "3\n");
//
// The log holds every line written while compiling and running (compiler
// diagnostics included); `printed` is what PRINT/PRINTLN wrote (level 4 and
// the plain lines), `diagnostics` the "warning: "/"error: " lines.

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <llvm/IR/BasicBlock.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/raw_ostream.h>

#include "common/temp_dir.h"
#include "compiler/grammar/parser_hooks.h"
#include "compiler/grammar/script_parser.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "support/log.h"

namespace quarix::test {

// Grammar hooks that declare classes and queue functions on the `Types`, as
// the layer does; includes come from `files` (name without its quotes).
class CodegenHooks : public ParserHooks {
public:
  explicit CodegenHooks(Types& types) : types_(types) {}

  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> syntaxErrors;

  std::optional<IncludedSource> parserInclude(const std::string& literal) override { return open(literal); }
  std::optional<IncludedSource> parserIncludeOnce(const std::string& literal) override {
    const std::string name = unquoted(literal);
    for (const std::string& seen : includedOnce_) {
      if (seen == name) return std::nullopt;
    }
    includedOnce_.push_back(name);
    return open(literal);
  }
  TypeDescriptor* parserFindClass(const std::string& name) override { return types_.findClass(name); }
  TypeDescriptor* parserDeclareClass(const std::string& name, TypeDescriptor* base) override {
    return types_.declareClass(name, base);
  }
  MemberRecord* parserDeclareInstanceMember(TypeDescriptor* owner, const std::string& name,
                                            TypeDescriptor* instanceClass) override {
    return types_.declareInstanceMember(owner, name, instanceClass);
  }
  MemberRecord* parserDeclarePendingMember(SyntaxNode node, TypeDescriptor* owner, const std::string& name) override {
    return types_.declarePendingMember(node, owner, name);
  }
  void parserAddMethodDeclaration(SyntaxNode node, TypeDescriptor* owner) override {
    types_.addMethodDeclaration(node, owner);
  }
  void parserAddEventDeclaration(SyntaxNode node, TypeDescriptor* owner) override {
    types_.addEventDeclaration(node, owner);
  }
  void reportRecognitionError(const RecognitionError& error) override {
    syntaxErrors.push_back(error.message + " at line " + std::to_string(error.line));
  }

private:
  static std::string unquoted(const std::string& literal) {
    return literal.size() < 2 ? literal : literal.substr(1, literal.size() - 2);
  }
  std::optional<IncludedSource> open(const std::string& literal) {
    const std::string name = unquoted(literal);
    for (const auto& [fileName, bytes] : files) {
      if (fileName == name) return IncludedSource{name, bytes};
    }
    return std::nullopt;
  }

  Types& types_;
  std::vector<std::string> includedOnce_;
};

struct CodegenOptions {
  // Runs after the built-ins are declared, before the parse: extra natives,
  // globals or settings (lineNumbers, optimize ...).
  std::function<void(Types&)> prepare;
  // Runs after a successful verification and before main runs.
  std::function<void(Types&)> beforeRun;
  // Runs after main ran (or would have), with the Types still alive.
  std::function<void(Types&)> inspect;
  std::vector<std::pair<std::string, std::string>> includes;
  std::string streamName = "test.q";
  bool run = true;
};

struct CodegenRun {
  std::vector<std::string> syntaxErrors;
  bool verified = false;
  std::string verifierText;  // the verifier's complaint when not verified
  std::string ir;            // the module as compiled (before submission)
  bool ran = false;
  int32_t result = 0;        // main's result
  std::string log;           // every log line of compile and run
  std::string printed;       // the log without diagnostic lines
  std::vector<std::string> diagnostics;  // "warning: ..." and "error: ..." lines
};

inline void splitLog(CodegenRun& run) {
  std::istringstream lines(run.log);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0 || line.rfind("info: ", 0) == 0) {
      run.diagnostics.push_back(line);
    }
  }
  // `printed` keeps PRINT's text as written (no line end of its own).
  std::string kept;
  size_t start = 0;
  while (start < run.log.size()) {
    size_t end = run.log.find('\n', start);
    const size_t stop = end == std::string::npos ? run.log.size() : end + 1;
    const std::string_view piece(run.log.data() + start, stop - start);
    const bool diagnostic = piece.starts_with("warning: ") || piece.starts_with("error: ") || piece.starts_with("info: ");
    if (!diagnostic) kept.append(piece);
    start = stop;
  }
  run.printed = kept;
}

// The load declares the queued METHOD and EVENT nodes before layout.
inline void declareQueuedFunctions(Types& types) {
  for (DeclarationEntry& entry : types.methodDeclarations) types.declareScriptFunction(entry);
  for (DeclarationEntry& entry : types.eventDeclarations) types.declareScriptFunction(entry);
  types.methodDeclarations.clear();
}

// Compiles `source` into a fresh module and, when it verifies, runs main.
inline CodegenRun compileAndRun(const std::string& source, const CodegenOptions& options = {}) {
  CodegenRun run;
  TempDir folder;
  const std::string logPath = folder.file("log.txt");
  setLogFilePath(logPath);
  {
    Types types;
    types.beginModule(options.streamName);
    types.pushScope();
    types.declareBuiltinTypes();
    llvm::LLVMContext& context = types.context();
    llvm::Type* int32Type = types.llvmType(kTypeInt32);
    types.zeroValue = types.makeValue(kTypeInt32, llvm::Constant::getNullValue(int32Type));
    types.oneValue = types.makeValue(kTypeInt32, llvm::ConstantInt::get(int32Type, 1));
    types.undefValue = types.makeValue(kTypeInt32, llvm::UndefValue::get(int32Type));
    types.piValue = types.makeValue(kTypeReal64, llvm::ConstantFP::get(types.llvmType(kTypeReal64), 3.141592653589793));
    types.defineGlobalSymbol("pi", types.piValue);
    if (options.prepare) options.prepare(types);

    CodegenHooks hooks(types);
    hooks.files = options.includes;
    ScriptParser parser(hooks);
    SyntaxNode tree = parser.parse(source, options.streamName);
    run.syntaxErrors = hooks.syntaxErrors;
    if (tree == nullptr || parser.errorCount() > 0) {
      if (run.syntaxErrors.empty()) run.syntaxErrors.push_back("the parse failed");
    } else {
      types.currentClass = nullptr;
      types.currentFunction = types.mainFunction;
      types.currentSelf = nullptr;
      auto* mainLlvm = llvm::cast<llvm::Function>(types.mainFunction->value);
      llvm::IRBuilder<>& builder = Jit::instance().builder();
      builder.SetInsertPoint(llvm::BasicBlock::Create(context, "entry", mainLlvm));
      // main gets an alloca point too, for statements that need a slot.
      llvm::Instruction* marker = llvm::CastInst::Create(llvm::Instruction::BitCast, types.zeroValue->value,
                                                         int32Type, "alloca point", builder.GetInsertBlock());
      types.allocaPoints.push_back(marker);
      declareQueuedFunctions(types);
      types.layoutPendingClasses(true);
      types.nullObjectValue =
          types.makeValue(kClassObjectPointer, llvm::Constant::getNullValue(types.llvmType(kClassObjectPointer)));
      types.emitStatement(tree);
      if (builder.GetInsertBlock()->getTerminator() == nullptr) {
        types.destroyTemporaries();
        builder.CreateRet(types.zeroValue->value);
      }
      types.allocaPoints.pop_back();
      llvm::raw_string_ostream irText(run.ir);
      types.currentModule()->print(irText, nullptr);
      llvm::raw_string_ostream complaint(run.verifierText);
      run.verified = !llvm::verifyModule(*types.currentModule(), &complaint);
      if (run.verified && options.run) {
        if (options.beforeRun) options.beforeRun(types);
        if (types.submitModule()) {
          auto* entry = reinterpret_cast<int32_t (*)()>(types.lookupSymbol("main__i__v"));
          if (entry != nullptr) {
            run.result = entry();
            run.ran = true;
          }
        }
      }
    }
    if (options.inspect) options.inspect(types);
  }
  setLogFilePath("");
  run.log = readFile(logPath);
  splitLog(run);
  return run;
}

}  // namespace quarix::test
