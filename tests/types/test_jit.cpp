// The JIT: natives as absolute symbols, stubs for missing natives, one dylib
// per layer, one tracker per unit, and the inline emitters run as code.
#include <sys/mman.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

#include <llvm/IR/Function.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Module.h>

#include "../common/temp_dir.h"
#include "compiler/binding/builtin_natives.h"
#include "compiler/linker/gc_memory_manager.h"
#include "compiler/jit/jit.h"
#include "compiler/linker/jit_code_arena.h"
#include "script/record_layouts.h"
#include "support/log.h"
#include "types_fixture.h"

namespace quarix {
namespace {

using test::BuiltinTypesTest;

// Builds small functions as LLVM code, submits the module, looks the compiled functions up by name
// and calls them. The builder belongs to the one Jit and is shared, so its insertion point is
// state: code goes to the function begun last, and a function is finished before the next is
// begun. Declared natives enter a module through calleeOf. Nothing can be looked up until
// submitModule has taken the module, and the returned address is cast to the type the function was
// built with.
llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

// Starts a function `name` of the given type in the module being built.
llvm::Function* beginFunction(Types& types, const std::string& name, llvm::FunctionType* type) {
  // External linkage keeps the name visible, which the later lookup by that name needs.
  auto* function = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, name, types.currentModule());
  // Moves the shared builder, so what is emitted from here on goes into this function and no
  // longer into the one before.
  builder().SetInsertPoint(llvm::BasicBlock::Create(types.context(), "entry", function));
  return function;
}

llvm::FunctionType* intOfInt(Types& types) {
  return llvm::FunctionType::get(types.llvmType(kTypeInt32), {types.llvmType(kTypeInt32)}, false);
}

int32_t twice(int32_t v) { return 2 * v; }

TEST_F(BuiltinTypesTest, JitCodeCallsADeclaredNative) {
  // The declared types have to match the C++ signature of twice: the compiled code calls the
  // address by them, and nothing checks the two against each other.
  TypedValue* native = types.declareNative(nativeAddress(&twice), "twice", kTypeInt32, {kTypeInt32, kEndOfCodes});
  llvm::Function* run = beginFunction(types, "run", intOfInt(types));
  llvm::Function* callee = calleeOf(native);
  builder().CreateRet(builder().CreateCall(callee->getFunctionType(), callee, {run->getArg(0)}));
  ASSERT_TRUE(types.submitModule());
  // Looked up by the plain name given to beginFunction; the mangling applies to declared natives.
  auto* entry = reinterpret_cast<int32_t (*)(int32_t)>(types.lookupSymbol("run"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(21), 42);
}

// Subtracts the smaller from the larger, since an unsigned difference the other way round would
// wrap to a huge number.
uint64_t distance(const void* a, const void* b) {
  const auto x = reinterpret_cast<uintptr_t>(a);
  const auto y = reinterpret_cast<uintptr_t>(b);
  return x > y ? x - y : y - x;
}

// Compiled code is reached by 32-bit offsets inside the JIT's span, and host
// code and data far outside it (more than 2 GB away) through the linker's
// stubs and offset table: a far cell is read and written and a native
// called, from two parts whose code both lies in the span.
TEST_F(BuiltinTypesTest, HostCodeAndDataFarFromTheSpanAreReached) {
  const JitCodeArena& span = JitCodeArena::instance();
  // A span of size 0 would make the range check at the end of the test impossible to meet.
  ASSERT_NE(span.reserved(), 0u);
  // 8 GB from the span, above or below it: neither an offset nor a 32-bit
  // address reaches it.
  constexpr uint64_t kEightGigabytes = uint64_t{8} << 30;
  void* page = MAP_FAILED;
  for (const char* at : {span.base() + kEightGigabytes, span.base() - kEightGigabytes}) {
    // MAP_FIXED_NOREPLACE fails when the range is taken, where plain MAP_FIXED would replace what
    // is mapped there. The loop then tries the other side of the span.
    page = mmap(const_cast<char*>(at), 4096, PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (page != MAP_FAILED) break;
  }
  ASSERT_NE(page, MAP_FAILED);
  auto* cell = static_cast<int64_t*>(page);
  *cell = 20;
  constexpr uint64_t kTwoGigabytes = uint64_t{1} << 31;
  // A kernel that does not know the flag takes the address as a mere hint, so the page's real
  // place is measured and not assumed.
  ASSERT_GT(distance(cell, span.base()), 2 * kTwoGigabytes) << "the fixture is not far from the span";

  TypedValue* native = types.declareNative(nativeAddress(&twice), "twice", kTypeInt32, {kTypeInt32, kEndOfCodes});
  TypedValue* far = types.pointerConstant(cell, kTypeUntypedPointer);
  llvm::Function* callee = calleeOf(native);
  llvm::Type* int64 = builder().getInt64Ty();
  beginFunction(types, "bump", llvm::FunctionType::get(int64, {}, false));
  // The constant's value stands for the cell's address itself, so one load reads the cell.
  llvm::Value* old = builder().CreateLoad(int64, far->value);
  // twice takes 32 bits while the cell has 64: the value is cut for the call and widened again,
  // with its sign, for the sum.
  llvm::Value* doubled = builder().CreateCall(callee->getFunctionType(), callee,
                                              {builder().CreateTrunc(old, builder().getInt32Ty())});
  // The cell becomes 2 * old + 1: the first call makes 41 from 20, the second 83 from 41.
  llvm::Value* next = builder().CreateAdd(builder().CreateSExt(doubled, int64), builder().getInt64(1));
  builder().CreateStore(next, far->value);
  builder().CreateRet(next);
  // Another part, reaching the first one and the native.
  llvm::Function* bumpFunction = types.currentModule()->getFunction("bump");
  llvm::Function* run = beginFunction(types, "run", intOfInt(types));
  llvm::Value* bumped = builder().CreateTrunc(builder().CreateCall(bumpFunction->getFunctionType(), bumpFunction, {}),
                                              builder().getInt32Ty());
  builder().CreateRet(builder().CreateCall(callee->getFunctionType(), callee, {builder().CreateAdd(bumped, run->getArg(0))}));
  ASSERT_TRUE(types.submitModule());
  auto* bump = reinterpret_cast<int64_t (*)()>(types.lookupSymbol("bump"));
  ASSERT_NE(bump, nullptr);
  EXPECT_EQ(bump(), 41);
  EXPECT_EQ(*cell, 41);
  auto* entry = reinterpret_cast<int32_t (*)(int32_t)>(types.lookupSymbol("run"));
  ASSERT_NE(entry, nullptr);
  // run calls bump once more, which stores and returns 83; adding the argument 1 gives 84, and
  // twice gives 168.
  EXPECT_EQ(entry(1), 2 * (83 + 1));
  EXPECT_EQ(*cell, 83);
  // Shows that the far cell and native were reached from code inside the span, and not because the
  // code was placed near them.
  for (const void* code : {reinterpret_cast<const void*>(bump), reinterpret_cast<const void*>(entry)}) {
    const auto* start = static_cast<const char*>(code);
    EXPECT_TRUE(start >= span.base() && start < span.base() + span.reserved()) << code;
  }
  // Unmapped last, as the compiled functions read and write this page when called.
  munmap(page, 4096);
}

TEST_F(BuiltinTypesTest, MissingNativeGetsALoggingStub) {
  test::TempDir dir;
  // Set before the compiled function is called, so that the stub's message goes to this test's
  // file.
  setLogFilePath(dir.file("log.txt"));
  // A null address declares the native without an implementation; it can still be called and
  // linked.
  TypedValue* absent = types.declareNative(nullptr, "absent", kTypeInt32, {kTypeInt32, kEndOfCodes});
  llvm::Function* run = beginFunction(types, "run", intOfInt(types));
  llvm::Function* callee = calleeOf(absent);
  builder().CreateRet(builder().CreateCall(callee->getFunctionType(), callee, {run->getArg(0)}));
  ASSERT_TRUE(types.submitModule());
  auto* entry = reinterpret_cast<int32_t (*)(int32_t)>(types.lookupSymbol("run"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(5), 0) << "the stub returns the zero of its result type";
  setLogFilePath("");
  // The message gives the mangled name, which tells overloads of one name apart.
  EXPECT_NE(test::readFile(dir.file("log.txt")).find("native 'absent__i__i' is not implemented."), std::string::npos);
}

TEST_F(BuiltinTypesTest, LaterDeclarationWithAnImplementationReplacesAMissingOne) {
  // The null declaration comes first and the result is not used. Had it won, the call below would
  // reach a stub and return 0, not 8.
  types.declareNative(nullptr, "twice", kTypeInt32, {kTypeInt32, kEndOfCodes});
  TypedValue* real = types.declareNative(nativeAddress(&twice), "twice", kTypeInt32, {kTypeInt32, kEndOfCodes});
  llvm::Function* run = beginFunction(types, "run", intOfInt(types));
  llvm::Function* callee = calleeOf(real);
  builder().CreateRet(builder().CreateCall(callee->getFunctionType(), callee, {run->getArg(0)}));
  ASSERT_TRUE(types.submitModule());
  auto* entry = reinterpret_cast<int32_t (*)(int32_t)>(types.lookupSymbol("run"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(4), 8);
}

// Units compile part by part: what a lookup reaches is compiled, local
// helpers are shared between parts, and a function that is never reached
// is never compiled (its unresolvable call does not stop the others).
TEST_F(BuiltinTypesTest, OnlyWhatALookupReachesIsCompiled) {
  llvm::Module& module = *types.currentModule();
  llvm::Function* helper = beginFunction(types, "helper", intOfInt(types));
  // Internal linkage hides the helper from lookups, yet the parts of first and second both have to
  // reach it.
  helper->setLinkage(llvm::GlobalValue::InternalLinkage);
  builder().CreateRet(builder().CreateAdd(helper->getArg(0), builder().getInt32(1)));
  for (const char* name : {"first", "second"}) {
    llvm::Function* caller = beginFunction(types, name, intOfInt(types));
    builder().CreateRet(builder().CreateCall(helper->getFunctionType(), helper, {caller->getArg(0)}));
  }
  // Declares a function that has neither a body nor a native behind it.
  llvm::FunctionCallee nowhere = module.getOrInsertFunction("defined_nowhere", intOfInt(types));
  llvm::Function* unreached = beginFunction(types, "unreached", intOfInt(types));
  builder().CreateRet(builder().CreateCall(nowhere, {unreached->getArg(0)}));
  // Submitting succeeds although one call has no target: that matters when the part holding it is
  // asked for.
  ASSERT_TRUE(types.submitModule());
  auto* first = reinterpret_cast<int32_t (*)(int32_t)>(types.lookupSymbol("first"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first(1), 2);
  auto* second = reinterpret_cast<int32_t (*)(int32_t)>(types.lookupSymbol("second"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second(41), 42);
  // The failure is limited to this lookup, which returns null.
  EXPECT_EQ(types.lookupSymbol("unreached"), nullptr) << "its call cannot be linked";
  // Called again after the failed lookup, to show that it did not take the finished parts with it.
  EXPECT_EQ(first(2), 3) << "compiled parts keep working";
}

// The wrappers have exactly one signature, double to double, so their addresses can be taken
// without choosing among the overloads of the std functions.
double librarySqrt(double x) { return std::sqrt(x); }
double libraryFloor(double x) { return std::floor(x); }
double libraryCeil(double x) { return std::ceil(x); }
double libraryFabs(double x) { return std::fabs(x); }

// Optimised code computes sqrt, floor, ceil and abs of a real64 in place of
// calling the natives: the results are the C library's, edge values too.
TEST_F(BuiltinTypesTest, OptimisedMathGivesTheLibraryResults) {
  struct Native {
    const char* name;
    double (*library)(double);
  };
  const Native natives[] = {
      {"sqrt", &librarySqrt}, {"floor", &libraryFloor}, {"ceil", &libraryCeil}, {"abs", &libraryFabs}};
  llvm::Type* real64 = types.llvmType(kTypeReal64);
  for (const Native& native : natives) {
    TypedValue* declared =
        types.declareNative(nativeAddress(native.library), native.name, kTypeReal64, {kTypeReal64, kEndOfCodes});
    llvm::Function* callee = calleeOf(declared);
    // The prefix keeps the test's own function apart from the native it calls.
    llvm::Function* run = beginFunction(types, std::string("run_") + native.name,
                                        llvm::FunctionType::get(real64, {real64}, false));
    builder().CreateRet(builder().CreateCall(callee->getFunctionType(), callee, {run->getArg(0)}));
    // Run once the function has its return, since the passes expect a finished body. Without them
    // the test would say nothing about optimised code.
    types.runFunctionPasses(*run);
  }
  ASSERT_TRUE(types.submitModule());
  // The values cover a rounding root, halves on both sides of zero, negative zero, a number below
  // the normal range, a root that is NaN, and infinity. For -2.5, floor gives -3 and ceil gives
  // -2.
  const double values[] = {4.0, 2.0, 2.5, -2.5, -0.0, 1e-310, -1.0, std::numeric_limits<double>::infinity()};
  for (const Native& native : natives) {
    auto* run = reinterpret_cast<double (*)(double)>(types.lookupSymbol(std::string("run_") + native.name));
    ASSERT_NE(run, nullptr) << native.name;
    for (double value : values) {
      // The expected value comes from the very function the native is bound to, computed now and
      // not written down.
      const double expected = native.library(value);
      const double actual = run(value);
      // A NaN is unequal to itself, so it needs a check of its own; the square root of -1.0 is
      // such a case.
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << native.name << "(" << value << ")";
      } else {
        EXPECT_EQ(actual, expected) << native.name << "(" << value << ")";
        // -0.0 and 0.0 compare equal, so the sign is checked apart: the root of -0.0 must stay
        // -0.0, and its absolute value must be 0.0.
        EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << native.name << "(" << value << ")";
      }
    }
  }
}

// A layer whose program reads its own "counter" global from "main__i__v".
void buildCounterProgram(Types& types, int32_t* counter) {
  types.beginModule("layer");
  // The scope is opened before the builtin types and the global are declared, so that the global
  // is found in the innermost scope below.
  types.pushScope();
  types.declareBuiltinTypes();
  // Binds the name to the caller's variable and not to a copy, so that variable has to live as
  // long as the code may run.
  types.defineModuleGlobal("counter", kTypeInt32, counter);
  TypedValue* global = types.lookupInnermostScope("counter");
  // An ASSERT leaves just this helper and not the test that called it; the test goes on to its own
  // checks.
  ASSERT_NE(global, nullptr);
  // The name stands for the variable's address, so its type is pointer to int32 and reading it
  // takes a load.
  EXPECT_EQ(global->code, types.pointerTypeOfCode(kTypeInt32));
  auto* main = llvm::cast<llvm::Function>(types.mainFunction->value);
  // The main function exists already, as a declaration; giving it a block makes it a definition.
  builder().SetInsertPoint(llvm::BasicBlock::Create(types.context(), "entry", main));
  builder().CreateRet(builder().CreateLoad(types.llvmType(kTypeInt32), global->value));
}

TEST(LayerDylibs, SameGlobalNamesStayApart) {
  // Declared before the Types and so destroyed after them: the compiled code refers to both
  // variables.
  int32_t firstCounter = 11;
  int32_t secondCounter = 22;
  Types first;
  Types second;
  // One program is finished before the next is begun, as both are emitted with the same builder.
  buildCounterProgram(first, &firstCounter);
  buildCounterProgram(second, &secondCounter);
  ASSERT_TRUE(first.submitModule());
  ASSERT_TRUE(second.submitModule());
  // Both layers define main__i__v and counter under the same names; the lookup goes through the
  // layer's own Types and so finds its own.
  auto* firstMain = reinterpret_cast<int32_t (*)()>(first.lookupSymbol("main__i__v"));
  auto* secondMain = reinterpret_cast<int32_t (*)()>(second.lookupSymbol("main__i__v"));
  ASSERT_NE(firstMain, nullptr);
  ASSERT_NE(secondMain, nullptr);
  EXPECT_NE(reinterpret_cast<void*>(firstMain), reinterpret_cast<void*>(secondMain));
  EXPECT_EQ(firstMain(), 11);
  EXPECT_EQ(secondMain(), 22);
  // Changed without compiling anew: the load happens at each call, so the next call has to see 23.
  secondCounter = 23;
  EXPECT_EQ(secondMain(), 23) << "the global is the native variable itself";
}

TEST_F(BuiltinTypesTest, RemovingATrackerFreesTheUnitsCodeAndRoots) {
  llvm::Module& module = *types.currentModule();
  // The module takes ownership of the new global, so nothing here deletes it. It is writable,
  // unlike a constant, which is what makes it matter to the collector.
  auto* cell = new llvm::GlobalVariable(module, types.llvmType(kTypeUntypedPointer), false,
                                        llvm::GlobalValue::ExternalLinkage,
                                        llvm::ConstantPointerNull::get(llvm::PointerType::get(types.context(), 0)), "cell");
  llvm::Function* probe =
      beginFunction(types, "probe", llvm::FunctionType::get(llvm::PointerType::get(types.context(), 0), {}, false));
  // Returning the cell's address makes probe depend on it, so looking up probe brings the cell's
  // data in as well.
  builder().CreateRet(cell);
  (void)probe;
  // The count is shared by the whole process, so the test measures against a baseline and not
  // against zero.
  const int64_t rootsBefore = GcRootingMemoryManager::registeredRootCount();
  ModuleTracker tracker = types.submitModule();
  ASSERT_TRUE(tracker);
  // The roots are counted after this lookup, since parts are compiled and their data placed when
  // something reaches them.
  auto* entry = reinterpret_cast<void* (*)()>(types.lookupSymbol("probe"));
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry(), nullptr);
  EXPECT_GT(GcRootingMemoryManager::registeredRootCount(), rootsBefore) << "writable data is a collector root";
  // From here on entry points to released code and must not be called.
  EXPECT_TRUE(types.releaseModule(tracker));
  // Exactly the count from before: one root left over would let the collector look at freed data,
  // and one too few would expose another unit's.
  EXPECT_EQ(GcRootingMemoryManager::registeredRootCount(), rootsBefore);
  EXPECT_EQ(types.lookupSymbol("probe"), nullptr);
  // The data goes with the code, though it was never looked up by name before.
  EXPECT_EQ(types.lookupSymbol("cell"), nullptr);
}

TEST_F(BuiltinTypesTest, FunctionPipelinePromotesLocals) {
  llvm::Function* run = beginFunction(types, "run", intOfInt(types));
  // A stack slot written once and read once, the plain form that promotion to a register removes.
  llvm::Value* local = builder().CreateAlloca(types.llvmType(kTypeInt32));
  builder().CreateStore(run->getArg(0), local);
  builder().CreateRet(builder().CreateLoad(types.llvmType(kTypeInt32), local));
  types.runFunctionPasses(*run);
  // The function has just this one block, so looking at it covers the whole function.
  for (llvm::Instruction& instruction : run->getEntryBlock()) {
    EXPECT_FALSE(llvm::isa<llvm::AllocaInst>(instruction));
  }
  types.runModulePasses();
  ASSERT_TRUE(types.submitModule());
  auto* entry = reinterpret_cast<int32_t (*)(int32_t)>(types.lookupSymbol("run"));
  ASSERT_NE(entry, nullptr);
  // The argument comes back unchanged, so the removed slot was replaced by the stored value.
  EXPECT_EQ(entry(9), 9);
}

TEST_F(BuiltinTypesTest, PointerConstantsOfTwoClassesKeepTheirOwnAddresses) {
  int32_t first = 5;
  int32_t second = 6;
  const TypeCode pointer = types.pointerTypeOfCode(kTypeInt32);
  // Same name, same type and different owners: were the constants told apart by name alone, the
  // two would share one address and both read 5 or both 6.
  ConstantRecord* a = types.declareConstant(types.typeDescriptor(kClassIo), "instance", pointer, static_cast<const void*>(&first));
  ConstantRecord* b = types.declareConstant(types.typeDescriptor(kClassWindow), "instance", pointer, static_cast<const void*>(&second));
  // The same clash without an owning class, where not even the class could tell the two apart.
  ConstantRecord* c = types.declareConstant(nullptr, "instance", pointer, static_cast<const void*>(&first));
  ConstantRecord* d = types.declareConstant(nullptr, "instance", pointer, static_cast<const void*>(&second));
  auto* type = llvm::FunctionType::get(types.llvmType(kTypeInt32), {}, false);
  const std::pair<const char*, ConstantRecord*> readers[] = {{"a", a}, {"b", b}, {"c", c}, {"d", d}};
  for (auto [name, record] : readers) {
    beginFunction(types, name, type);
    // The outer value is the record's typed value and the inner one its LLVM value, the address
    // that is loaded from.
    builder().CreateRet(builder().CreateLoad(types.llvmType(kTypeInt32), record->value->value));
  }
  ASSERT_TRUE(types.submitModule());
  const std::pair<const char*, int32_t> expected[] = {{"a", 5}, {"b", 6}, {"c", 5}, {"d", 6}};
  for (auto [name, value] : expected) {
    auto* entry = reinterpret_cast<int32_t (*)()>(types.lookupSymbol(name));
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry(), value) << name;
  }
}

// Address constants made while a unit is built are named by what they stand
// for, never by the address (which differs from process to process), and
// each is still bound to its own address: alike texts at two addresses, the
// same text twice, and two cells of one untyped kind.
TEST_F(BuiltinTypesTest, AddressConstantsAreNamedByMeaningAndKeepTheirOwnAddresses) {
  // Two arrays with equal text are still two objects with two addresses, so merging by content
  // would be wrong here.
  static const char first[] = "same text";
  static const char second[] = "same text";
  static const char other[] = "other text";
  static int32_t cells[2] = {};
  // In the order of the values below. Entry 3 repeats the address of entry 0 on purpose.
  const void* addresses[] = {first, second, other, first, &cells[0], &cells[1]};
  std::vector<TypedValue*> values;
  for (int i = 0; i < 4; ++i) values.push_back(types.cstrConstant(addresses[i]));
  values.push_back(types.pointerConstant(&cells[0], kTypeUntypedPointer));
  values.push_back(types.pointerConstant(&cells[1], kTypeUntypedPointer));
  // Asking again for a known address gives the global made before, and not a second one under
  // another name.
  EXPECT_EQ(values[0]->value, values[3]->value) << "one address, one global";
  for (size_t i = 0; i < values.size(); ++i) {
    const auto* global = llvm::dyn_cast<llvm::GlobalVariable>(values[i]->value);
    ASSERT_NE(global, nullptr) << i;
    char hex[32];
    // Written as lower-case hex digits without a prefix, so the search also finds the address in
    // the middle of a name.
    std::snprintf(hex, sizeof hex, "%" PRIxPTR, reinterpret_cast<uintptr_t>(addresses[i]));
    EXPECT_EQ(global->getName().find(hex), llvm::StringRef::npos) << global->getName().str();
  }
  auto* pointer = llvm::PointerType::get(types.context(), 0);
  llvm::Function* run = beginFunction(types, "run", llvm::FunctionType::get(builder().getVoidTy(), {pointer}, false));
  for (size_t i = 0; i < values.size(); ++i) {
    // Stores the address of global i in slot i of the caller's array. The step is one pointer, so
    // slot 2 lies 16 bytes in.
    builder().CreateStore(values[i]->value, builder().CreateConstGEP1_64(pointer, run->getArg(0), i));
  }
  builder().CreateRetVoid();
  ASSERT_TRUE(types.submitModule());
  auto* entry = reinterpret_cast<void (*)(const void**)>(types.lookupSymbol("run"));
  ASSERT_NE(entry, nullptr);
  // Six slots for the six values: the compiled function writes that many and checks no length.
  const void* seen[6] = {};
  entry(seen);
  // Reads back what the linker really bound, which the names checked above cannot show.
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(seen[i], addresses[i]) << i;
}

// What one colour member must give for the test word: its value, and its byte's distance from the
// start of the word.
struct ColorCase {
  const char* member;
  uint8_t value;
  size_t byteOffset;
};

TEST_F(BuiltinTypesTest, ColorMembersReadAndAddressTheirBytes) {
  // The rows are in the order of the colour type's fields, as the loop pairs the two by index.
  const ColorCase cases[] = {{"r", 0x11, 3}, {"g", 0x22, 2}, {"b", 0x33, 1}, {"alpha", 0x44, 0}};
  const TypeDescriptor* color = types.typeDescriptor(kTypeColor);
  // Stops the test before the loop indexes the fields with the four rows.
  ASSERT_EQ(color->fields.size(), 4u);
  llvm::Type* i8 = types.llvmType(kTypeUint8);
  llvm::Type* pointer = types.llvmType(kTypeUntypedPointer);
  for (size_t i = 0; i < std::size(cases); ++i) {
    MemberRecord* member = color->fields[i];
    EXPECT_EQ(member->name, cases[i].member);
    llvm::Function* read = beginFunction(types, std::string("read_") + cases[i].member,
                                         llvm::FunctionType::get(i8, {types.llvmType(kTypeColor)}, false));
    // The value emitter works on a colour held in a register, so there is no address to read from.
    builder().CreateRet(member->valueEmitter(types, types.makeValue(kTypeColor, read->getArg(0)))->value);
    llvm::Function* where = beginFunction(types, std::string("where_") + cases[i].member,
                                          llvm::FunctionType::get(pointer, {pointer}, false));
    // The address emitter starts from a pointer to the colour and gives a pointer to the member,
    // through which it can also be written.
    builder().CreateRet(
        member->addressEmitter(types, types.makeValue(types.pointerTypeOfCode(kTypeColor), where->getArg(0)))->value);
  }
  ASSERT_TRUE(types.submitModule());
  // Lies in memory as 44 33 22 11 on a little-endian machine: the highest byte, 0x11, is the red
  // one at offset 3, and the lowest, 0x44, is alpha at offset 0.
  uint32_t word = 0x11223344u;
  for (const ColorCase& c : cases) {
    auto* read = reinterpret_cast<uint8_t (*)(uint32_t)>(types.lookupSymbol(std::string("read_") + c.member));
    auto* where = reinterpret_cast<uint8_t* (*)(uint32_t*)>(types.lookupSymbol(std::string("where_") + c.member));
    ASSERT_TRUE(read && where);
    EXPECT_EQ(read(word), c.value) << c.member;
    EXPECT_EQ(where(&word), reinterpret_cast<uint8_t*>(&word) + c.byteOffset) << c.member;
    // Ties the two emitters together: the byte at the computed address has to be the value read
    // from the register.
    EXPECT_EQ(*where(&word), c.value) << c.member;
  }
}

// A stand-in for the runtime's i32_ix: records its arguments.
struct IndexCall {
  void* map = nullptr;
  int32_t elementCode = 0;
  int32_t key = 0;
} lastIndexCall;
MapCellLayout fakeCell;

void* fakeIntIndex(void* map, int32_t elementCode, int32_t key) {
  // Overwritten by each call, so the test sees the arguments of the last one.
  lastIndexCall = {map, elementCode, key};
  // Returns the same cell for any map and key; what the compiled code loads is whatever the test
  // has put there.
  return &fakeCell;
}

class MapEmitterTest : public BuiltinTypesTest {
protected:
  void SetUp() override {
    BuiltinNatives natives;
    natives.i32Index = nativeAddress(&fakeIntIndex);
    // Installed before the base fixture sets up, so that what is declared there already finds the
    // fake index native.
    setBuiltinNatives(natives);
    BuiltinTypesTest::SetUp();
  }
  // Clears the table, so that later tests do not call the fake.
  void TearDown() override { setBuiltinNatives({}); }
};

TEST_F(MapEmitterTest, ReadingAnIntegerKeyCallsTheIndexNativeAndLoads) {
  // Asked for before the search, because the parameter list searched for is made from this type's
  // code.
  const TypeCode map = types.mapTypeOf(kTypeInt32);
  // The value form of "ix" over [pointer to map, int32].
  const TypeDescriptor* ix = nullptr;
  for (TypeDescriptor* candidate : types.userTypes) {
    // Name, result and parameters have to match together: other map types and the form that gives
    // an address may share the name.
    if (candidate->kind == TypeKind::functor && candidate->name == "ix" && candidate->returnCode == kTypeInt32 &&
        candidate->paramCodes == std::vector<TypeCode>{types.pointerTypeOfCode(map), kTypeInt32}) {
      ix = candidate;
    }
  }
  ASSERT_NE(ix, nullptr);
  llvm::Function* read =
      beginFunction(types, "read7", llvm::FunctionType::get(types.llvmType(kTypeInt32), {types.llvmType(kTypeUntypedPointer)}, false));
  // Emits its code at the builder's place, here inside read7, and returns the result; it makes no
  // function of its own.
  TypedValue* result = ix->inlineEmitter(
      types, {types.makeValue(types.pointerTypeOfCode(map), read->getArg(0)), types.int32Constant(7)});
  EXPECT_EQ(result->code, kTypeInt32);
  builder().CreateRet(result->value);
  ASSERT_TRUE(types.submitModule());
  auto* entry = reinterpret_cast<int32_t (*)(void*)>(types.lookupSymbol("read7"));
  ASSERT_NE(entry, nullptr);
  void* variable = nullptr;
  // Set before the call, since the compiled code loads from the cell after the native has returned
  // it.
  fakeCell.integer = 99;
  EXPECT_EQ(entry(&variable), 99);
  // The native is handed the address of the map variable and not its content, which is null here.
  EXPECT_EQ(lastIndexCall.map, &variable);
  // The element type is passed on as its code, so one native can serve maps of different element
  // types.
  EXPECT_EQ(lastIndexCall.elementCode, kTypeInt32);
  EXPECT_EQ(lastIndexCall.key, 7);
}

}  // namespace
}  // namespace quarix
