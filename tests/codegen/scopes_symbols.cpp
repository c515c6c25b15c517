// The symbol tables: macros, global symbols, the scope stack, the literal
// cache, visibility across functions and the move of a written parameter
// into a local slot.
#include <gtest/gtest.h>

#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/raw_ostream.h>

#include "common/temp_dir.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "support/log.h"

namespace quarix {
namespace {

// The builder is shared through the Jit instance, so the insertion point set by beginFunction
// stays in force until something moves it.
llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

class SymbolTablesTest : public ::testing::Test {
protected:
  // The scope pushed here stays open for the whole test; locals defined without a further
  // pushScope go into it.
  void SetUp() override {
    types.beginModule("symbols");
    types.pushScope();
    types.declareBuiltinTypes();
  }

  // Equal numbers give the same TypedValue, which is why the tests may compare the results of
  // separate number() calls by pointer.
  TypedValue* number(int32_t v) { return types.int32Constant(v); }

  // A function of `params` int32 parameters with an entry block, its alloca
  // point pushed, the builder at its end.
  llvm::Function* beginFunction(const std::string& name, unsigned params) {
    llvm::Type* i32 = types.llvmType(kTypeInt32);
    auto* type = llvm::FunctionType::get(i32, std::vector<llvm::Type*>(params, i32), false);
    auto* function = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, name, types.currentModule());
    builder().SetInsertPoint(llvm::BasicBlock::Create(types.context(), "entry", function));
    // A cast of i32 to i32 does nothing; it is an instruction that marks a place in the entry
    // block. The builder would fold such a cast away, so it is created directly. The entry stays
    // pushed until the caller pops it.
    types.allocaPoints.push_back(
        llvm::CastInst::Create(llvm::Instruction::BitCast, number(0)->value, i32, "alloca point", builder().GetInsertBlock()));
    return function;
  }

  Types types;
};

TEST_F(SymbolTablesTest, UndefineHidesOnlyTheNewestMacro) {
  // Definitions of a name form a stack: after 1 and 2, one undefine uncovers 1 and the next leaves
  // nothing. Undefining an unknown name changes nothing.
  types.defineMacro("x", number(1));
  types.defineMacro("x", number(2));
  EXPECT_EQ(types.findMacro("x"), number(2));
  types.undefineMacro("x");
  EXPECT_EQ(types.findMacro("x"), number(1)) << "the older definition shows again";
  types.undefineMacro("never_defined");
  EXPECT_EQ(types.findMacro("x"), number(1));
  types.undefineMacro("x");
  EXPECT_EQ(types.findMacro("x"), nullptr);
  EXPECT_EQ(types.lookupName("x"), nullptr);
}

TEST_F(SymbolTablesTest, LocalShadowsGlobalSymbolWhichShadowsMacro) {
  // The numbers tell which table answered: 1 is the macro, 2 the global symbol, 3 and 4 the
  // locals. Once the frames are popped 2 shows again, so shadowing does not overwrite the outer
  // entry.
  types.defineMacro("v", number(1));
  EXPECT_EQ(types.lookupName("v"), number(1));
  types.defineGlobalSymbol("v", number(2));
  EXPECT_EQ(types.lookupName("v"), number(2));
  types.pushScope();
  types.defineLocalSymbol("v", number(3));
  types.defineLocalSymbol("v", number(4));
  EXPECT_EQ(types.lookupName("v"), number(4)) << "the later of two locals in one frame";
  types.pushScope();
  EXPECT_EQ(types.lookupInnermostScope("v"), nullptr) << "outer frames are not searched";
  EXPECT_EQ(types.lookupName("v"), number(4));
  types.popScope();
  types.popScope();
  EXPECT_EQ(types.lookupName("v"), number(2));
  EXPECT_EQ(types.findGlobalSymbol("v"), number(2));
}

TEST_F(SymbolTablesTest, ScopedValueOfTypeSearchesInnermostNewestFirst) {
  TypedValue* outer = types.makeValue(kTypeInt64, llvm::ConstantInt::get(types.llvmType(kTypeInt64), 7));
  types.defineLocalSymbol("a", outer);
  types.pushScope();
  types.defineLocalSymbol("b", number(1));
  types.defineLocalSymbol("c", number(2));
  // The search goes by frame and age, not by the order of the codes: int64 is listed first, but
  // its value lies in the outer frame. Of b and c, both int32 in the inner frame, the newer c
  // wins.
  EXPECT_EQ(types.findScopedValueOfType({kTypeInt64, kTypeInt32}), number(2));
  EXPECT_EQ(types.findScopedValueOfType({kTypeInt64}), outer);
  types.defineGlobalSymbol("g", types.real64Constant(1.5));
  EXPECT_EQ(types.findScopedValueOfType({kTypeReal64}), nullptr) << "global symbols are not searched";
  types.popScope();
}

TEST_F(SymbolTablesTest, EqualLiteralTextsShareOneGlobal) {
  beginFunction("literals", 0);
  TypedValue* first = types.cstrLiteral("abc");
  // The cache hands back the same TypedValue, so comparing pointers is enough.
  EXPECT_EQ(types.cstrLiteral("abc"), first);
  EXPECT_EQ(types.findStringGlobal("abc"), first);
  EXPECT_NE(types.cstrLiteral("ABC"), first) << "literal texts keep their case";
  EXPECT_EQ(first->code, kTypeCstr);
}

TEST_F(SymbolTablesTest, UnresolvedEntriesAreReportedOncePerEntryOldestFirst) {
  test::TempDir folder;
  setLogFilePath(folder.file("log.txt"));
  types.pushScope();
  types.defineLocalSymbol("first", types.makeValue(kTypeNone, nullptr));
  types.defineLocalSymbol("fine", number(1));
  types.defineLocalSymbol("second", types.makeValue(kTypeNone, nullptr));
  types.popScope();  // closing the scope reports its unresolved entries
  // Points the log away from the file before it is read and before the folder goes away.
  setLogFilePath("");
  EXPECT_EQ(test::readFile(folder.file("log.txt")),
            "warning: :0: 'first' not defined.\nwarning: :0: 'second' not defined.\n");
}

TEST_F(SymbolTablesTest, LocalsOfAnotherFunctionAreNotVisible) {
  llvm::Function* outer = beginFunction("outer", 1);
  // An argument value can be used just inside its own function; a reference from another would
  // make the module invalid. Lookup therefore depends on which function holds the builder's
  // insertion block.
  TypedValue* parameter = types.makeValue(kTypeInt32, outer->getArg(0));
  types.pushScope();
  types.defineLocalSymbol("p", parameter);
  types.defineLocalSymbol("k", number(5));
  EXPECT_EQ(types.lookupName("p"), parameter);
  // Saved because beginFunction moves the shared builder into the nested function; going back to
  // this block makes p visible again.
  llvm::BasicBlock* resume = builder().GetInsertBlock();
  beginFunction("nested", 0);
  EXPECT_EQ(types.lookupName("p"), nullptr) << "a parameter of the enclosing function";
  EXPECT_EQ(types.lookupName("k"), number(5)) << "constants are visible everywhere";
  builder().SetInsertPoint(resume);
  EXPECT_EQ(types.lookupName("p"), parameter);
  types.popScope();
}

// f(a): reads a, then writes a + 1 through the localised slot, reads it again.
TEST_F(SymbolTablesTest, WrittenParameterMovesIntoALocalOnce) {
  llvm::Function* function = beginFunction("bump", 1);
  TypedValue* parameter = types.makeValue(kTypeInt32, function->getArg(0));
  types.pushScope();
  types.defineLocalSymbol("a", parameter);
  // Computed from the raw argument before the move, so the later store cannot change it.
  llvm::Value* before = builder().CreateAdd(function->getArg(0), number(100)->value);
  // The TypedValue is changed in place, so the symbol a and this pointer both come to mean the
  // slot, while the returned value is its int32 content. A second call returns null, as there is
  // nothing left to move.
  TypedValue* loaded = types.localizeArgument(parameter);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->code, kTypeInt32);
  EXPECT_TRUE(types.isPointer(parameter->code)) << "the shared value now denotes the slot";
  EXPECT_EQ(types.lookupName("a"), parameter);
  EXPECT_EQ(types.localizeArgument(parameter), nullptr) << "a second write finds a local";
  llvm::Type* i32 = types.llvmType(kTypeInt32);
  builder().CreateStore(builder().CreateAdd(builder().CreateLoad(i32, parameter->value), number(1)->value),
                        parameter->value);
  llvm::Value* after = builder().CreateLoad(i32, parameter->value);
  builder().CreateRet(builder().CreateMul(before, after));
  types.popScope();
  // Balances the push made by beginFunction.
  types.allocaPoints.pop_back();
  std::string complaint;
  llvm::raw_string_ostream out(complaint);
  // verifyFunction returns true when it finds errors.
  ASSERT_FALSE(llvm::verifyFunction(*function, &out)) << complaint;
  ASSERT_TRUE(types.submitModule());
  auto* bump = reinterpret_cast<int32_t (*)(int32_t)>(types.lookupSymbol("bump"));
  ASSERT_NE(bump, nullptr);
  // With 2 as the argument, before is 102 and the slot ends up holding 3, so the result is 306.
  // Had before seen the written value, it would be 103 * 3 = 309.
  EXPECT_EQ(bump(2), (2 + 100) * 3) << "the earlier read still sees the argument";
}

TEST_F(SymbolTablesTest, NonArgumentsAreNotLocalised) {
  beginFunction("plain", 0);
  // Null means that nothing was moved; a constant and a null pointer both end that way.
  EXPECT_EQ(types.localizeArgument(number(3)), nullptr);
  EXPECT_EQ(types.localizeArgument(nullptr), nullptr);
}

}  // namespace
}  // namespace quarix
