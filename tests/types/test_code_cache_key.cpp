// The key of a part in the compiled-code cache: equal for the same code on
// the same machine, different whenever the code, the machine or (for a part
// made by a fixed rule from another) its origin or rule differs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <llvm/AsmParser/Parser.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/SourceMgr.h>

#include "compiler/cache/code_cache.h"
#include "compiler/cache/code_cache_marks.h"

namespace quarix {
namespace {

// Builds a key from each of two descriptions and checks whether the keys are equal or not. A
// description holds the part's code, the machine and, for a derived part, its origin and rule. The
// fixture parses the code afresh, marks the derivation on the module, opens a cache for the
// machine and asks it for the key. A table pairs the descriptions with the expected answer.
constexpr const char* kPart = "define i32 @f(i32 %x) {\n  %y = add i32 %x, 1\n  ret i32 %y\n}\n";
// Differs from kPart in the added constant alone, 2 in place of 1, so name, type and shape cannot
// give the change away.
constexpr const char* kOtherPart = "define i32 @f(i32 %x) {\n  %y = add i32 %x, 2\n  ret i32 %y\n}\n";

struct Derivation {
  const char* origin;  // null: not derived
  const char* rule;
};

struct Version {
  const char* ir;
  const char* machine;
  Derivation derived;
};

class CodeCacheKeyTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quarix_cache_key_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  CodeCacheKey keyOf(const Version& version) {
    // Declared before the module and so destroyed after it: a module must not outlive its context.
    llvm::LLVMContext context;
    llvm::SMDiagnostic error;
    std::unique_ptr<llvm::Module> part = llvm::parseAssemblyString(version.ir, error, context);
    EXPECT_NE(part, nullptr) << error.getMessage().str();
    // The mark has to be on the module before the key is asked for, as the key is made from the
    // module alone.
    if (version.derived.origin != nullptr) markDerivedFrom(*part, version.derived.origin, version.derived.rule);
    std::unique_ptr<CodeCache> cache = CodeCache::open(folder_, version.machine);
    EXPECT_NE(cache, nullptr);
    return cache->keyOf(*part);
  }

  std::string folder_;
};

TEST_F(CodeCacheKeyTest, ChangesWithTheCodeTheMachineAndTheOrigin) {
  const Version base{kPart, "x86_64 cpu +a fast", {nullptr, nullptr}};
  const Version derived{kPart, "x86_64 cpu +a fast", {"origin bitcode", "cheap tier 10000"}};
  struct Case {
    const char* why;
    Version a;
    Version b;
    bool same;
  };
  const Case cases[] = {
      {"the same code, built again", base, base, true},
      {"one constant changed", base, {kOtherPart, base.machine, {nullptr, nullptr}}, false},
      {"another machine", base, {kPart, "x86_64 cpu +a full", {nullptr, nullptr}}, false},
      {"derived from the same origin by the same rule", derived, derived, true},
      {"a derived part is keyed by its origin, not its own text", derived,
       {kOtherPart, base.machine, derived.derived}, true},
      {"another threshold", derived, {kPart, base.machine, {"origin bitcode", "cheap tier 1"}}, false},
      {"another origin", derived, {kPart, base.machine, {"origin bitcodE", "cheap tier 10000"}}, false},
      {"derived or not", base, derived, false},
      {"a derived part on another machine", derived, {kPart, "x86_64 cpu +a full", derived.derived}, false},
  };
  for (const Case& c : cases) {
    // Comparing the equality with the expected flag lets one loop check equal and different pairs
    // alike.
    EXPECT_EQ(keyOf(c.a) == keyOf(c.b), c.same) << c.why;
  }
}

}  // namespace
}  // namespace quarix
