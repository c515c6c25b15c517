// Parts made of some definitions of a unit: each carries its definitions and
// a declaration of exactly what they refer to, keeps what the linker and the
// optimiser read (linkage, visibility, attributes, metadata, initializers),
// verifies, and comes out the same every time it is built.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <llvm/AsmParser/Parser.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/SourceMgr.h>
#include <llvm/Support/raw_ostream.h>

#include "compiler/tiers/part_builder.h"

namespace quarix {
namespace {

// A unit as the JIT sees one: many natives declared, few used; promoted
// hidden helpers; a variable whose initializer names a function; module
// flags and metadata the compile pipeline reads.
constexpr const char* kUnit = R"(
@count = hidden global i32 7
@text = hidden constant [3 x i8] c"hi\00"
@table = hidden global ptr @helper
@weak_native = extern_weak global i32

declare i32 @native_used(ptr) nounwind
declare i32 @native_unused_a(i32)
declare i32 @native_unused_b(i32)
declare extern_weak void @maybe_there()

define hidden i32 @helper(i32 %x) noinline {
  %y = add i32 %x, 1
  ret i32 %y
}

define i32 @first(i32 %x) "quarix-optimize" {
entry:
  %c = load i32, ptr @count, !tbaa.struct !2
  %h = call i32 @helper(i32 %c)
  %n = call i32 @native_used(ptr @text)
  call void @maybe_there()
  %s = add i32 %h, %n
  ret i32 %s
}

define i32 @second() {
  %f = load ptr, ptr @table
  %r = call i32 %f(i32 1)
  %w = load i32, ptr @weak_native
  %t = add i32 %r, %w
  ret i32 %t
}

!llvm.module.flags = !{!0}
!quarix.extra = !{!1}
!0 = !{i32 4, !"quarix-optimize", i32 1}
!1 = !{!"kept"}
!2 = !{i64 0, i64 4, !1}
)";

std::unique_ptr<llvm::Module> parse(llvm::LLVMContext& context, const char* ir) {
  llvm::SMDiagnostic error;
  std::unique_ptr<llvm::Module> module = llvm::parseAssemblyString(ir, error, context);
  EXPECT_NE(module, nullptr) << error.getMessage().str();
  return module;
}

std::vector<const llvm::GlobalValue*> named(const llvm::Module& module, const std::vector<std::string>& names) {
  std::vector<const llvm::GlobalValue*> values;
  for (const std::string& name : names) {
    const llvm::GlobalValue* value = module.getNamedValue(name);
    EXPECT_NE(value, nullptr) << name;
    if (value != nullptr) values.push_back(value);
  }
  return values;
}

// Every global of the module, split into what it defines and declares.
struct Contents {
  std::set<std::string> defined;
  std::set<std::string> declared;
};

Contents contentsOf(const llvm::Module& module) {
  Contents contents;
  for (const llvm::GlobalValue& value : module.global_values()) {
    (value.isDeclaration() ? contents.declared : contents.defined).insert(value.getName().str());
  }
  return contents;
}

std::string bitcodeOf(const llvm::Module& module) {
  std::string bytes;
  llvm::raw_string_ostream out(bytes);
  llvm::WriteBitcodeToFile(module, out);
  out.flush();
  return bytes;
}

TEST(PartBuilder, CopiesDefinitionsAndDeclaresOnlyWhatTheyUse) {
  struct Case {
    const char* why;
    std::vector<std::string> definitions;
    std::set<std::string> defined;
    std::set<std::string> declared;
  };
  const Case cases[] = {
      {"a function, its callee and the variables it reads left behind",
       {"first"},
       {"first"},
       {"count", "text", "helper", "native_used", "maybe_there"}},
      {"a call through a variable: the variable, not the function it holds",
       {"second"},
       {"second"},
       {"table", "weak_native"}},
      {"a variable and the function its initializer names",
       {"table", "helper"},
       {"table", "helper"},
       {}},
      {"a variable alone declares the function its initializer names",
       {"table"},
       {"table"},
       {"helper"}},
  };
  for (const Case& c : cases) {
    llvm::LLVMContext context;
    std::unique_ptr<llvm::Module> unit = parse(context, kUnit);
    ASSERT_NE(unit, nullptr);
    std::unique_ptr<llvm::Module> part = copyDefinitions(*unit, named(*unit, c.definitions));
    std::string problems;
    llvm::raw_string_ostream problemStream(problems);
    EXPECT_FALSE(llvm::verifyModule(*part, &problemStream)) << c.why << ": " << problemStream.str();
    const Contents contents = contentsOf(*part);
    EXPECT_EQ(contents.defined, c.defined) << c.why;
    EXPECT_EQ(contents.declared, c.declared) << c.why;
    EXPECT_EQ(contentsOf(*unit).defined.size(), 6u) << c.why << ": the unit is only read";
  }
}

TEST(PartBuilder, KeepsWhatLinkingAndOptimisingRead) {
  llvm::LLVMContext context;
  std::unique_ptr<llvm::Module> unit = parse(context, kUnit);
  ASSERT_NE(unit, nullptr);
  std::unique_ptr<llvm::Module> part = copyDefinitions(*unit, named(*unit, {"first", "second", "table"}));
  ASSERT_FALSE(llvm::verifyModule(*part, &llvm::errs()));

  EXPECT_EQ(part->getModuleIdentifier(), unit->getModuleIdentifier());
  EXPECT_EQ(part->getDataLayoutStr(), unit->getDataLayoutStr());
  EXPECT_EQ(part->getTargetTriple(), unit->getTargetTriple());
  EXPECT_NE(part->getModuleFlag("quarix-optimize"), nullptr);
  ASSERT_NE(part->getNamedMetadata("quarix.extra"), nullptr);

  // A definition left behind is declared external, keeping its visibility
  // and attributes; a weak declaration stays weak.
  const llvm::Function* helper = part->getFunction("helper");
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->isDeclaration());
  EXPECT_EQ(helper->getLinkage(), llvm::GlobalValue::ExternalLinkage);
  EXPECT_EQ(helper->getVisibility(), llvm::GlobalValue::HiddenVisibility);
  EXPECT_TRUE(helper->hasFnAttribute(llvm::Attribute::NoInline));
  EXPECT_EQ(part->getFunction("maybe_there")->getLinkage(), llvm::GlobalValue::ExternalWeakLinkage);
  EXPECT_EQ(part->getNamedGlobal("weak_native")->getLinkage(), llvm::GlobalValue::ExternalWeakLinkage);
  EXPECT_TRUE(part->getFunction("native_used")->hasFnAttribute(llvm::Attribute::NoUnwind));
  EXPECT_TRUE(part->getNamedGlobal("text")->isConstant());

  // Definitions keep their attributes, metadata and initializers, which
  // now refer to the part's own globals.
  const llvm::Function* first = part->getFunction("first");
  EXPECT_TRUE(first->hasFnAttribute("quarix-optimize"));
  const auto* load = llvm::cast<llvm::LoadInst>(&first->getEntryBlock().front());
  EXPECT_NE(load->getMetadata(llvm::LLVMContext::MD_tbaa_struct), nullptr);
  EXPECT_EQ(load->getPointerOperand(), part->getNamedGlobal("count"));
  const llvm::GlobalVariable* table = part->getNamedGlobal("table");
  ASSERT_TRUE(table->hasInitializer());
  EXPECT_EQ(table->getInitializer(), helper);
  EXPECT_EQ(table->getVisibility(), llvm::GlobalValue::HiddenVisibility);
}

TEST(PartBuilder, SamePartEveryTime) {
  // Two builds in two contexts (as two processes would) of the same
  // definitions give the same bytes, declarations made in the same order.
  std::string bytes[2];
  for (std::string& built : bytes) {
    llvm::LLVMContext context;
    std::unique_ptr<llvm::Module> unit = parse(context, kUnit);
    ASSERT_NE(unit, nullptr);
    built = bitcodeOf(*copyDefinitions(*unit, named(*unit, {"first", "second"})));
  }
  EXPECT_EQ(bytes[0], bytes[1]);
}

TEST(PartBuilder, MovedFunctionsCallEachOtherInTheirNewModule) {
  llvm::LLVMContext context;
  std::unique_ptr<llvm::Module> part = parse(context, R"(
@hook = global ptr @setup
declare void @native()
define void @setup() {
  call void @native()
  ret void
}
define void @main() {
  call void @setup()
  call void @loop()
  ret void
}
define void @loop() {
entry:
  br label %head
head:
  call void @native()
  br label %head
}
)");
  ASSERT_NE(part, nullptr);
  std::vector<llvm::Function*> moving = {part->getFunction("setup"), part->getFunction("main")};
  std::unique_ptr<llvm::Module> moved = moveFunctions(*part, moving);
  ASSERT_FALSE(llvm::verifyModule(*part, &llvm::errs()));
  ASSERT_FALSE(llvm::verifyModule(*moved, &llvm::errs()));

  EXPECT_EQ(contentsOf(*moved).defined, (std::set<std::string>{"setup", "main"}));
  EXPECT_EQ(contentsOf(*moved).declared, (std::set<std::string>{"native", "loop"}));
  EXPECT_EQ(contentsOf(*part).defined, (std::set<std::string>{"hook", "loop"}));
  EXPECT_EQ(contentsOf(*part).declared, (std::set<std::string>{"native", "setup", "main"}));
  // The call stays inside the new module; what stayed refers to the declaration.
  const auto* call = llvm::cast<llvm::CallInst>(&moved->getFunction("main")->getEntryBlock().front());
  EXPECT_EQ(call->getCalledFunction(), moved->getFunction("setup"));
  EXPECT_EQ(part->getNamedGlobal("hook")->getInitializer(), part->getFunction("setup"));
}

}  // namespace
}  // namespace quarix
