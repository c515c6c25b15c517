// The JIT's own object linker, end to end through ORC: code of both
// machines reaches far host functions (through stubs) and host data
// (through the offset table), other parts, its own data and a weak
// definition someone else made; a field that cannot hold its value, or a
// missing symbol, fails only that part; removing code gives back its
// memory and its collector roots; an exception passes through linked code;
// objects it cannot link go to LLVM's linker and still run.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <llvm/ExecutionEngine/Orc/LLJIT.h>
#include <llvm/ExecutionEngine/Orc/ThreadSafeModule.h>

#include "compiler/linker/gc_memory_manager.h"
#include "compiler/linker/jit_code_arena.h"
#include "compiler/linker/part_linking_layer.h"
#include "object_fixture.h"
#include "support/log.h"

extern "C" {
// expectedEntry() counts on this value being 1000, so a test that wrote to it would upset the sums
// of tests that run later.
int64_t quarixTestHostValue = 1000;
int64_t quarixTestHostTwice(int64_t value) { return 2 * value; }
[[noreturn]] void quarixTestHostThrow() { throw std::runtime_error("thrown by the host"); }
}

namespace quarix {
namespace {

using testing::Machine;

// An LLJIT whose object layer is a PartLinkingLayer, so IR added here is compiled for the chosen
// machine and then offered to the layer under test. Adding only registers a part; the first lookup
// that needs one of its symbols compiles and links it. The tests lean on this: they read counters
// between add() and lookup(), and a part that cannot be linked still adds without error and shows
// itself as a null lookup.
class LinkingJit {
public:
  explicit LinkingJit(Machine machine) {
    auto made = llvm::orc::LLJITBuilder()
                    .setJITTargetMachineBuilder(testing::machineBuilder(machine))
                    .setObjectLinkingLayerCreator([this](llvm::orc::ExecutionSession& session, const llvm::Triple&)
                                                      -> llvm::Expected<std::unique_ptr<llvm::orc::ObjectLayer>> {
                      // The JIT owns the layer, and layer_ only borrows it for its counters.
                      // create() runs this callback, so the pointer is set before the constructor
                      // goes on, and it is valid as long as jit_ lives.
                      auto layer = std::make_unique<PartLinkingLayer>(session);
                      layer_ = layer.get();
                      return layer;
                    })
                    .create();
    EXPECT_TRUE(static_cast<bool>(made));
    jit_ = std::move(*made);
    llvm::orc::SymbolMap host;
    const auto callable = llvm::JITSymbolFlags::Exported | llvm::JITSymbolFlags::Callable;
    // mangleAndIntern() spells each name as the target's object files do, so it matches what the
    // compiled IR asks for.
    host[jit_->mangleAndIntern("quarixTestHostTwice")] = {
        llvm::orc::ExecutorAddr::fromPtr(&quarixTestHostTwice), callable};
    host[jit_->mangleAndIntern("quarixTestHostThrow")] = {
        llvm::orc::ExecutorAddr::fromPtr(&quarixTestHostThrow), callable};
    host[jit_->mangleAndIntern("quarixTestHostValue")] = {
        llvm::orc::ExecutorAddr::fromPtr(&quarixTestHostValue), llvm::JITSymbolFlags::Exported};
    llvm::cantFail(jit_->getMainJITDylib().define(llvm::orc::absoluteSymbols(std::move(host))));
  }

  llvm::orc::LLJIT& lljit() { return *jit_; }
  PartLinkingLayer& layer() { return *layer_; }

  // Parses one part in a context of its own, which travels with the module into the JIT. Without a
  // tracker the part goes to the main dylib; with one it goes to the tracker's dylib, and removing
  // the tracker removes the part. A false result has already been recorded as a test failure.
  bool add(const std::string& ir, llvm::orc::ResourceTrackerSP tracker = nullptr) {
    llvm::SMDiagnostic error;
    auto context = std::make_unique<llvm::LLVMContext>();
    std::unique_ptr<llvm::Module> module = llvm::parseAssemblyString(ir, error, *context);
    EXPECT_NE(module, nullptr) << error.getMessage().str();
    if (module == nullptr) return false;
    llvm::orc::ThreadSafeModule part(std::move(module), std::move(context));
    llvm::Error added = tracker ? jit_->addIRModule(tracker, std::move(part)) : jit_->addIRModule(std::move(part));
    if (!added) return true;
    ADD_FAILURE() << llvm::toString(std::move(added));
    return false;
  }

  // Finds a symbol, first compiling and linking its part, and the parts that one refers to, if
  // that has not happened yet. Function is a function type for code, such as int64_t(int64_t), or
  // void for the bare address of data. A null dylib means the main one.
  template <typename Function>
  Function* lookup(const std::string& name, llvm::orc::JITDylib* dylib = nullptr) {
    auto address = jit_->lookup(dylib != nullptr ? *dylib : jit_->getMainJITDylib(), name);
    if (!address) {
      // An llvm::Error dropped without being handled aborts in builds that check for it. The tests
      // of failing parts need only the null.
      llvm::consumeError(address.takeError());
      return nullptr;
    }
    return address->toPtr<Function*>();
  }

private:
  std::unique_ptr<llvm::orc::LLJIT> jit_;
  PartLinkingLayer* layer_ = nullptr;
};

// Every reference a part makes: a far host function (a call and a pointer
// in data), far host data, another part's function, its own string and
// variable, and a weak definition of its own that another part overrides.
constexpr const char* kCallerIr = R"(
@text = private unnamed_addr constant [6 x i8] c"hello\00"
@counter = global i64 5
@table = global ptr @quarixTestHostTwice
@quarixTestHostValue = external global i64
declare i64 @quarixTestHostTwice(i64)
declare i64 @otherPart(i64)

define weak i64 @pick() {
  ret i64 1
}
define i64 @entry(i64 %x) {
  %twice = call i64 @quarixTestHostTwice(i64 %x)
  %other = call i64 @otherPart(i64 %twice)
  %host = load i64, ptr @quarixTestHostValue
  %count = load i64, ptr @counter
  %next = add i64 %count, 1
  store i64 %next, ptr @counter
  %through = load ptr, ptr @table
  %again = call i64 %through(i64 %other)
  %letter = load i8, ptr getelementptr ([6 x i8], ptr @text, i64 0, i64 1)
  %wide = zext i8 %letter to i64
  %picked = call i64 @pick()
  %a = add i64 %again, %host
  %b = add i64 %a, %count
  %c = add i64 %b, %wide
  %d = mul i64 %picked, 1000000
  %e = add i64 %c, %d
  ret i64 %e
}
)";

// The strong pick() here replaces the weak one in kCallerIr; both parts are added before anything
// looks the name up.
constexpr const char* kOtherIr = R"(
define i64 @otherPart(i64 %x) {
  %y = add i64 %x, 7
  ret i64 %y
}
define i64 @pick() {
  ret i64 2
}
)";

// Mirrors entry() term by term. For x = 3 and count = 5, twice is 6, otherPart() gives 13 and the
// call through the table 26. Adding 1000 from the host, 5 from the counter and 101 for the 'e' of
// "hello" gives 1132, and pick() returning 2 makes it 2001132. With the weak pick() it would be
// 1001132, a difference the small terms cannot hide.
int64_t expectedEntry(int64_t x, int64_t count) { return 2 * (2 * x + 7) + 1000 + count + 'e' + 2 * 1000000; }

TEST(PartLinkingLayer, LinksEveryKindOfReferenceOfBothMachines) {
  for (Machine machine : {Machine::kFast, Machine::kFull}) {
    SCOPED_TRACE(testing::machineName(machine));
    LinkingJit jit(machine);
    ASSERT_TRUE(jit.add(kCallerIr));
    ASSERT_TRUE(jit.add(kOtherIr));
    // Read before the lookup, because linking is what registers the roots.
    const int64_t roots = GcRootingMemoryManager::registeredRootCount();
    auto* entry = jit.lookup<int64_t(int64_t)>("entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(3), expectedEntry(3, 5));
    // The first call stored 6 in the counter, so this one gives 54 + 1000 + 6 + 101 + 2000000 =
    // 2001161.
    EXPECT_EQ(entry(10), expectedEntry(10, 6)) << "the variable is written where it is read";
    EXPECT_GT(GcRootingMemoryManager::registeredRootCount(), roots) << "writable data are roots";
    // The single lookup of entry linked both parts, since entry() refers to otherPart() and
    // pick().
    EXPECT_EQ(jit.layer().linkedCount(), 2u);
    EXPECT_EQ(jit.layer().handedOnCount(), 0u);
  }
}

TEST(PartLinkingLayer, AnEmptyVariableHasAnAddressOfItsOwn) {
  // Alone in its section, which is then empty.
  LinkingJit jit(Machine::kFast);
  ASSERT_TRUE(jit.add("@nothing = global [0 x i64] zeroinitializer\n"
                      "define ptr @where() {\n  ret ptr @nothing\n}\n"));
  auto* where = jit.lookup<void*()>("where");
  ASSERT_NE(where, nullptr);
  // The address written into the code must be the one a lookup reports, even though the variable
  // has no bytes to place.
  EXPECT_EQ(where(), jit.lookup<void>("nothing"));
  EXPECT_NE(where(), nullptr);
}

TEST(PartLinkingLayer, AFieldThatCannotHoldItsValueFailsOnlyItsPart) {
  // A 32-bit field holding an address: none in the JIT's span fits.
  LinkingJit jit(Machine::kFast);
  ASSERT_TRUE(jit.add("@value = global i32 5\n@low = global i32 ptrtoint (ptr @value to i32)\n"
                      "define ptr @where() {\n  ret ptr @low\n}\n"));
  // Adding the part succeeded, as the field is filled in only when the part is linked. The count
  // is read here so that the message must come from the lookup.
  const uint64_t logged = logMessageCount();
  EXPECT_EQ(jit.lookup<void*()>("where"), nullptr);
  EXPECT_GT(logMessageCount(), logged) << "the relocation is logged";
  ASSERT_TRUE(jit.add("define i32 @seven() {\n  ret i32 7\n}\n"));
  auto* seven = jit.lookup<int32_t()>("seven");
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven(), 7);
}

TEST(PartLinkingLayer, AMissingSymbolFailsOnlyItsPartAndGivesBackItsMemory) {
  LinkingJit jit(Machine::kFast);
  // The arena and the root count are shared by every JIT in the process, so the test compares with
  // earlier readings and not with zero.
  const size_t inUse = JitCodeArena::instance().inUse();
  const int64_t roots = GcRootingMemoryManager::registeredRootCount();
  // The writable variable beside the missing function gives the part data that would be a root, so
  // the checks below cover roots as well as code.
  ASSERT_TRUE(jit.add("@kept = global i64 1\ndeclare i64 @nowhere()\n"
                      "define i64 @lost() {\n  %x = call i64 @nowhere()\n  ret i64 %x\n}\n"));
  const uint64_t logged = logMessageCount();
  EXPECT_EQ(jit.lookup<int64_t()>("lost"), nullptr);
  EXPECT_GT(logMessageCount(), logged) << "the missing symbol is logged";
  EXPECT_EQ(JitCodeArena::instance().inUse(), inUse);
  EXPECT_EQ(GcRootingMemoryManager::registeredRootCount(), roots);
  ASSERT_TRUE(jit.add(kOtherIr));
  auto* other = jit.lookup<int64_t(int64_t)>("otherPart");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other(1), 8);
}

constexpr const char* kDataIr = R"(
@first = global i64 1
@second = global [16 x ptr] zeroinitializer
define i64 @read() {
  %x = load i64, ptr @first
  ret i64 %x
}
)";

TEST(PartLinkingLayer, RemovedCodeGivesBackItsMemoryAndRoots) {
  // Each case removes the same part by another route. check runs while the part is still held and
  // proves that memory and roots were taken; without it, equal counts afterwards could also mean
  // that nothing was ever linked.
  const struct {
    const char* how;
    // Adds kDataIr somewhere, links it, then removes it; the dylib it is in.
    std::function<void(LinkingJit&, std::function<void()> check)> run;
  } cases[] = {
      {"its dylib removed",
       [](LinkingJit& jit, std::function<void()> check) {
         auto dylib = jit.lljit().createJITDylib("extra");
         ASSERT_TRUE(static_cast<bool>(dylib));
         ASSERT_TRUE(jit.add(kDataIr, dylib->getDefaultResourceTracker()));
         ASSERT_NE(jit.lookup<int64_t()>("read", &*dylib), nullptr);
         check();
         // An llvm::Error converts to true on failure, so false means the removal worked.
         EXPECT_FALSE(static_cast<bool>(jit.lljit().getExecutionSession().removeJITDylib(*dylib)));
       }},
      {"its tracker removed",
       [](LinkingJit& jit, std::function<void()> check) {
         auto tracker = jit.lljit().getMainJITDylib().createResourceTracker();
         ASSERT_TRUE(jit.add(kDataIr, tracker));
         ASSERT_NE(jit.lookup<int64_t()>("read"), nullptr);
         check();
         EXPECT_FALSE(static_cast<bool>(tracker->remove()));
       }},
      {"moved to another tracker, which is removed",
       [](LinkingJit& jit, std::function<void()> check) {
         auto tracker = jit.lljit().getMainJITDylib().createResourceTracker();
         auto other = jit.lljit().getMainJITDylib().createResourceTracker();
         ASSERT_TRUE(jit.add(kDataIr, tracker));
         ASSERT_NE(jit.lookup<int64_t()>("read"), nullptr);
         // The lookup above linked the part, so there is memory to move. From here the first
         // tracker holds nothing and removing it must free nothing; only removing the second gives
         // the memory and roots back.
         tracker->transferTo(*other);
         EXPECT_FALSE(static_cast<bool>(tracker->remove()));
         check();  // still there: the other tracker holds it
         EXPECT_FALSE(static_cast<bool>(other->remove()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    LinkingJit jit(Machine::kFast);
    // Read after the JIT is made and before the part is added, so the comparison covers only what
    // kDataIr takes and gives back.
    const size_t inUse = JitCodeArena::instance().inUse();
    const int64_t roots = GcRootingMemoryManager::registeredRootCount();
    c.run(jit, [&] {
      EXPECT_GT(JitCodeArena::instance().inUse(), inUse);
      EXPECT_GT(GcRootingMemoryManager::registeredRootCount(), roots);
    });
    EXPECT_EQ(JitCodeArena::instance().inUse(), inUse);
    EXPECT_EQ(GcRootingMemoryManager::registeredRootCount(), roots);
  }
}

TEST(PartLinkingLayer, AnExceptionPassesThroughLinkedCode) {
  // The unwinder must know the linked code's call frames to cross them.
  LinkingJit jit(Machine::kFast);
  ASSERT_TRUE(jit.add("declare void @quarixTestHostThrow()\n"
                      "define void @relay() {\n  call void @quarixTestHostThrow()\n  ret void\n}\n"));
  // relay() is not marked nounwind, so LLVM emits frame information for it. If that were not
  // registered with the unwinder, the throw would end in std::terminate and never reach
  // EXPECT_THROW.
  auto* relay = jit.lookup<void()>("relay");
  ASSERT_NE(relay, nullptr);
  EXPECT_THROW(relay(), std::runtime_error);
}

TEST(PartLinkingLayer, ObjectsItCannotLinkGoToLlvmsLinker) {
  LinkingJit jit(Machine::kFast);
  // A function in a group of its own.
  ASSERT_TRUE(jit.add("$grouped = comdat any\n"
                      "define linkonce_odr i32 @grouped() comdat {\n  ret i32 9\n}\n"
                      "define i32 @user() {\n  %x = call i32 @grouped()\n  ret i32 %x\n}\n"));
  auto* user = jit.lookup<int32_t()>("user");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user(), 9);
  // Both functions are in one object, and an object is handed on whole, so nothing counts as
  // linked although user() itself is an ordinary function.
  EXPECT_EQ(jit.layer().handedOnCount(), 1u);
  EXPECT_EQ(jit.layer().linkedCount(), 0u);
}

}  // namespace
}  // namespace quarix
