// Which functions of a part that loops are compiled apart as code that runs
// once: those no loop reaches, by a direct call or through a pointer; and
// the split itself, each function defined in exactly one of the two
// modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <llvm/AsmParser/Parser.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/SourceMgr.h>

#include "compiler/tiers/run_once_functions.h"

namespace quarix {
namespace {

// @work loops; the rest says how each other function is reached.
constexpr const char* kLoop =
    "define void @work(i32 %n) {\nentry:\n  br label %head\nhead:\n  %i = phi i32 [0, %entry], [%j, %head]\n"
    "  call void @inner()\n  %j = add i32 %i, 1\n  %done = icmp eq i32 %j, %n\n"
    "  br i1 %done, label %out, label %head\nout:\n  ret void\n}\n";

// The names are compared as one list, so a wrong order, a missing name or a repeated one fails
// just as an extra one does.
struct Case {
  const char* why;
  std::string ir;
  std::vector<std::string> once;  // in module order
};

// The module lives in the caller's context, which must outlive it: the tests declare the context
// first, so it is destroyed last. Bad IR records a failure but still returns null, so each caller
// stops on null before using the module.
std::unique_ptr<llvm::Module> parse(llvm::LLVMContext& context, const std::string& ir) {
  llvm::SMDiagnostic error;
  std::unique_ptr<llvm::Module> module = llvm::parseAssemblyString(ir, error, context);
  EXPECT_NE(module, nullptr) << error.getMessage().str();
  return module;
}

// Accepts every function, so the lists expected below follow from the calls and loops in the IR
// alone.
bool always(const llvm::Function&) { return true; }

// In the first case @work is left out because it holds the loop, @inner because the loop calls it
// and @deeper because @inner does, which leaves main and setup. In the pointer case @spin calls an
// unknown %f in its loop, so @handler, whose address is in @table, is left out, while @other is
// only called directly, from main.
TEST(RunOnceFunctions, FunctionsOutsideEveryLoop) {
  // No loop body calls @deeper itself, so leaving it out takes following the calls onward from
  // @inner, not just one step.
  const std::string inner = "define void @inner() {\n  call void @deeper()\n  ret void\n}\n"
                            "define void @deeper() {\n  ret void\n}\n";
  const Case cases[] = {
      {"top-level code calling a loop, and what only it calls",
       std::string(kLoop) + inner +
           "define void @main() {\n  call void @setup()\n  call void @work(i32 3)\n  ret void\n}\n"
           "define void @setup() {\n  ret void\n}\n",
       {"main", "setup"}},
      {"a function calling itself takes part in its own loop, and so does what it calls",
       inner + "define void @walk(i32 %x) {\n  call void @walk(i32 %x)\n  call void @inner()\n  ret void\n}\n"
               "define void @main() {\n  call void @walk(i32 1)\n  ret void\n}\n",
       {"main"}},
      {"a call through a pointer in a loop may reach any function whose address is taken",
       "@table = global ptr @handler\n"
       "define void @handler() {\n  ret void\n}\n"
       "define void @other() {\n  ret void\n}\n"
       "define void @spin(ptr %f, i32 %n) {\nentry:\n  br label %head\nhead:\n"
       "  %i = phi i32 [0, %entry], [%j, %head]\n  call void %f()\n  %j = add i32 %i, 1\n"
       "  %done = icmp eq i32 %j, %n\n  br i1 %done, label %out, label %head\nout:\n  ret void\n}\n"
       "define void @main() {\n  call void @other()\n  ret void\n}\n",
       {"other", "main"}},
      {"an address taken but no call through a pointer in any loop",
       std::string(kLoop) + inner + "@table = global ptr @handler\n"
                                    "define void @handler() {\n  ret void\n}\n",
       {"handler"}},
  };
  for (const Case& c : cases) {
    llvm::LLVMContext context;
    std::unique_ptr<llvm::Module> module = parse(context, c.ir);
    ASSERT_NE(module, nullptr) << c.why;
    std::vector<std::string> once;
    for (llvm::Function* function : functionsRunOnce(*module, always)) once.push_back(function->getName().str());
    EXPECT_EQ(once, c.once) << c.why;
  }
}

TEST(RunOnceFunctions, SplitDefinesEachFunctionOnce) {
  llvm::LLVMContext context;
  std::unique_ptr<llvm::Module> part =
      parse(context, std::string(kLoop) +
                         "@count = global i32 0\n"
                         "define void @inner() {\n  ret void\n}\n"
                         "define internal void @local() {\n  ret void\n}\n"
                         "define void @main() {\n  call void @local()\n  %c = load i32, ptr @count\n"
                         "  call void @work(i32 %c)\n  ret void\n}\n");
  ASSERT_NE(part, nullptr);
  std::unique_ptr<llvm::Module> once = takeRunOnceFunctions(*part);
  ASSERT_NE(once, nullptr);
  // verifyModule returns true for a broken module and prints the reason to the stream it is given.
  EXPECT_FALSE(llvm::verifyModule(*part, &llvm::errs()));
  EXPECT_FALSE(llvm::verifyModule(*once, &llvm::errs()));
  // A name counts as defined only if it has a body. The taken main still calls @work, so a bare
  // declaration of @work beside it is expected and must not count.
  const auto defines = [](const llvm::Module& module, const char* name) {
    const llvm::Function* function = module.getFunction(name);
    return function != nullptr && !function->isDeclaration();
  };
  // A local function cannot be referred to from another module: it stays.
  for (const char* name : {"work", "inner", "local"}) {
    EXPECT_TRUE(defines(*part, name)) << name;
    EXPECT_FALSE(defines(*once, name)) << name;
  }
  EXPECT_TRUE(defines(*once, "main"));
  EXPECT_FALSE(defines(*part, "main"));
  // Only what was taken is optimised as code that runs once.
  EXPECT_TRUE(runsOnce(*once->getFunction("main")));
  for (const char* name : {"work", "inner", "local"}) EXPECT_FALSE(runsOnce(*part->getFunction(name))) << name;
  // Variables stay in the part; the taken module only refers to them.
  ASSERT_NE(once->getNamedGlobal("count"), nullptr);
  // main loads @count, so its new module needs the name, but a second definition there would clash
  // with the part's or split the variable in two.
  EXPECT_TRUE(once->getNamedGlobal("count")->isDeclaration());
  EXPECT_FALSE(part->getNamedGlobal("count")->isDeclaration());
}

// The first part has no loop, so a split would take both functions and leave it none. In the
// second, @work loops and calls @inner from the loop, so there is nothing to take. Both must give
// null, not an empty module.
TEST(RunOnceFunctions, NothingTakenFromPartsThatDoNotLoopOrOnlyLoop) {
  const char* parts[] = {
      "define void @main() {\n  call void @setup()\n  ret void\n}\ndefine void @setup() {\n  ret void\n}\n",
      "define void @inner() {\n  ret void\n}\n",
  };
  std::string onlyLoops = std::string(kLoop) + parts[1];
  for (const std::string& ir : {std::string(parts[0]), onlyLoops}) {
    llvm::LLVMContext context;
    std::unique_ptr<llvm::Module> part = parse(context, ir);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(takeRunOnceFunctions(*part), nullptr) << ir;
  }
}

}  // namespace
}  // namespace quarix
