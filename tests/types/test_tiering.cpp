// Tiered compilation through the process JIT, every function recompiled at
// its first call: a loop that is already running moves over to the
// optimised version at its head with its state intact (each shape of live
// values below), a recursive function is swapped through its slot, and a
// unit removed while its function is being recompiled leaves nothing
// behind to write to.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <llvm/AsmParser/Parser.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/SourceMgr.h>

#include "compiler/jit/jit.h"
#include "compiler/tiers/split_compile_layer.h"
#include "compiler/tiers/tiered_functions.h"
#include "compiler/tiers/tiering.h"
#include "tier_units.h"

namespace quarix {
namespace {

// Each process is one test; the setting is read at the first part.
const bool kEveryCallHot = [] {
  // This runs while the program's globals are initialised, before any test can add a part. The
  // last argument replaces a value already in the environment.
  setenv("QUARIX_TIERING", "1", 1);
  return true;
}();

// The first call waits for the recompiled version, so the loop that made
// it is still running when the version arrives.
bool waited = false;
// Counts calls from the cheap and the optimised version alike, so it shows how often the loop body
// really ran, whichever version ran it.
int64_t waits = 0;
}  // namespace

// The IR calls this by its plain name, so it needs C linkage and has to stand outside the unnamed
// namespace, which would make it local to this file. Each call is counted, but only the first
// after `waited` is cleared blocks; tests that set `waited` beforehand never block here.
extern "C" void tierWaitOnce() {
  ++waits;
  if (waited) return;
  waited = true;
  Tiering::waitUntilIdle();
}

namespace {

// Reads the counter variable kept beside the function in the unit's dylib, as it stands at this
// moment. -1 means that no such symbol was found.
int64_t counted(const Unit& unit, const std::string& function) {
  auto* count = static_cast<int64_t*>(Jit::instance().lookup(*unit.dylib, function + ".tier.count"));
  return count != nullptr ? *count : -1;
}

// `expected` computes in C++ what the IR computes, so a value lost or repeated in the move shows
// up as a different result.
struct Shape {
  const char* what;
  const char* ir;  // defines i64 @work(i64 %n)
  int64_t n;
  std::function<int64_t(int64_t)> expected;
};

// The first call starts in the cheap version and blocks inside the loop until recompiling is done,
// then carries on in the same frame, so only a move in mid-loop can bring it to the optimised
// code. For n = 200000 the body must run more than 100000 times while the counter stays below
// 50000.
TEST(Tiering, ARunningLoopMovesOverWithItsState) {
  const Shape shapes[] = {
      {"phis at the head",
       "define i64 @work(i64 %n) #0 {\nentry:\n  br label %head\nhead:\n"
       "  %i = phi i64 [0, %entry], [%i1, %body]\n  %acc = phi i64 [0, %entry], [%acc1, %body]\n"
       "  %c = icmp slt i64 %i, %n\n  br i1 %c, label %body, label %done\nbody:\n  call void @tierWaitOnce()\n"
       "  %m = mul i64 %i, 7\n  %r = srem i64 %m, 13\n  %acc1 = add i64 %acc, %r\n  %i1 = add i64 %i, 1\n"
       "  br label %head\ndone:\n  ret i64 %acc\n}\n",
       200000,
       [](int64_t n) {
         // % binds as the IR does it, multiply first and then take the remainder: i = 2 adds 14 %
         // 13 = 1.
         int64_t acc = 0;
         for (int64_t i = 0; i < n; ++i) acc += i * 7 % 13;
         return acc;
       }},
      {"a nest, moved over at the outer head, with a value made before it",
       "define i64 @work(i64 %n) #0 {\nentry:\n  %k = mul i64 %n, 3\n  br label %outer\nouter:\n"
       "  %i = phi i64 [0, %entry], [%i1, %next]\n  %acc = phi i64 [5, %entry], [%acc2, %next]\n"
       "  %c = icmp slt i64 %i, %n\n  br i1 %c, label %inner, label %done\ninner:\n"
       "  %j = phi i64 [0, %outer], [%j1, %inner]\n  %a = phi i64 [%acc, %outer], [%a1, %inner]\n"
       "  call void @tierWaitOnce()\n  %p = mul i64 %i, %j\n  %q = add i64 %p, %k\n  %r = srem i64 %q, 11\n"
       "  %a1 = add i64 %a, %r\n  %j1 = add i64 %j, 1\n  %e = icmp slt i64 %j1, 50\n"
       "  br i1 %e, label %inner, label %next\nnext:\n  %acc2 = srem i64 %a1, 1000003\n  %i1 = add i64 %i, 1\n"
       "  br label %outer\ndone:\n  ret i64 %acc\n}\n",
       4000,
       [](int64_t n) {
         // The 5 is the start value of the outer phi. n * 3 is %k, computed once before the loop,
         // so the optimised version has to be handed it along with the phis: with n = 4000 it is
         // 12000, and the first step adds 12000 % 11 = 10.
         int64_t acc = 5;
         for (int64_t i = 0; i < n; ++i) {
           for (int64_t j = 0; j < 50; ++j) acc += (i * j + n * 3) % 11;
           acc %= 1000003;
         }
         return acc;
       }},
      {"memory of the frame that started the loop",
       "define i64 @work(i64 %n) #0 {\nentry:\n  %buf = alloca [16 x i64]\n"
       "  call void @llvm.memset.p0.i64(ptr %buf, i8 0, i64 128, i1 false)\n  br label %head\nhead:\n"
       "  %i = phi i64 [0, %entry], [%i1, %body]\n  %c = icmp slt i64 %i, %n\n  br i1 %c, label %body, label %sum\n"
       "body:\n  call void @tierWaitOnce()\n  %slot = and i64 %i, 15\n"
       "  %at = getelementptr [16 x i64], ptr %buf, i64 0, i64 %slot\n  %old = load i64, ptr %at\n"
       "  %new = add i64 %old, %i\n  store i64 %new, ptr %at\n  %i1 = add i64 %i, 1\n  br label %head\n"
       "sum:\n  %first = load i64, ptr %buf\n  %lastAt = getelementptr [16 x i64], ptr %buf, i64 0, i64 15\n"
       "  %last = load i64, ptr %lastAt\n  %d = sub i64 %last, %first\n  ret i64 %d\n}\n"
       "declare void @llvm.memset.p0.i64(ptr, i8, i64, i1)\n",
       160000,
       [](int64_t n) {
         // Each run of 16 steps adds 15 more to the last slot than to the first, so 160000 steps
         // give 10000 * 15 = 150000. An optimised version that went on with a fresh buffer would
         // lose the sums made before the move.
         int64_t buf[16] = {};
         for (int64_t i = 0; i < n; ++i) buf[i & 15] += i;
         return buf[15] - buf[0];
       }},
      {"a way around the loop that joins after it",
       "define i64 @work(i64 %n) #0 {\nentry:\n  %neg = icmp slt i64 %n, 0\n  br i1 %neg, label %done, label %head\n"
       "head:\n  %i = phi i64 [0, %entry], [%i1, %head]\n  %acc = phi i64 [1, %entry], [%acc1, %head]\n"
       "  call void @tierWaitOnce()\n  %x = xor i64 %acc, %i\n  %acc1 = mul i64 %x, 31\n  %i1 = add i64 %i, 1\n"
       "  %c = icmp slt i64 %i1, %n\n  br i1 %c, label %head, label %done\n"
       "done:\n  %r = phi i64 [-1, %entry], [%acc1, %head]\n  ret i64 %r\n}\n",
       300000,
       [](int64_t n) {
         // Unsigned because the product soon passes 64 bits: the IR's mul wraps, while signed
         // overflow is undefined in C++. The first steps give 31, then (31 ^ 1) * 31 = 930. The IR
         // tests its condition after the body, so the two agree only for n of at least 1.
         uint64_t acc = 1;
         for (int64_t i = 0; i < n; ++i) acc = (acc ^ static_cast<uint64_t>(i)) * 31;
         return static_cast<int64_t>(acc);
       }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    // Both are shared by all shapes. Were `waited` left set, the next loop would not block and
    // could finish before its optimised version arrived.
    waited = false;
    waits = 0;
    Unit unit = addUnit(shape.ir);
    auto* work = reinterpret_cast<int64_t (*)(int64_t)>(Jit::instance().lookup(*unit.dylib, "work"));
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work(shape.n), shape.expected(shape.n));
    EXPECT_GT(waits, shape.n / 2) << "the loop ran in the test, not optimised away";
    EXPECT_LT(counted(unit, "work"), shape.n / 4) << "the cheap version stopped counting: the loop moved over";
    EXPECT_EQ(work(shape.n), shape.expected(shape.n)) << "a later call runs the optimised version";
  }
}

TEST(Tiering, ARecursiveFunctionIsSwappedThroughItsSlot) {
  waited = true;
  Unit unit;
  FibEntry fib = fibRunHot(unit);
  ASSERT_NE(fib, nullptr);
  // Read once the function is already hot. For the count to stay equal, both the call from here
  // and the recursive calls inside must go past the cheap version.
  const int64_t before = counted(unit, "fib");
  EXPECT_EQ(fib(24), 46368);
  EXPECT_EQ(counted(unit, "fib"), before) << "calls no longer reach the cheap version";
  EXPECT_EQ(fib(30), 832040);
}

// A part compiled in chunks tiers as a whole one does: its stubs, slots and
// counters land in different chunks and still find each other, and the hot
// versions are swapped in.
TEST(Tiering, APartCompiledInChunksTiersAsAWholeOne) {
  // The setting is shared by the whole process and has to hold until the lookup below, which makes
  // the JIT compile the part. It is put back before the first assertion, so a failure there cannot
  // leave it set for later tests.
  SplitCompileLayer::setChunkCountForTests(3);
  waited = true;
  Unit unit = addUnit(
      "define i64 @fib(i64 %n) #0 {\nentry:\n  %small = icmp slt i64 %n, 2\n  br i1 %small, label %base, label %more\n"
      "base:\n  ret i64 %n\nmore:\n  %a = sub i64 %n, 1\n  %fa = call i64 @fib(i64 %a)\n  %b = sub i64 %n, 2\n"
      "  %fb = call i64 @fib(i64 %b)\n  %s = add i64 %fa, %fb\n  ret i64 %s\n}\n"
      "define i64 @sum(i64 %n) #0 {\nentry:\n  br label %head\nhead:\n"
      "  %i = phi i64 [0, %entry], [%i1, %head]\n  %acc = phi i64 [0, %entry], [%acc1, %head]\n"
      "  %f = call i64 @fib(i64 10)\n  %t = add i64 %i, %f\n  %acc1 = add i64 %acc, %t\n  %i1 = add i64 %i, 1\n"
      "  %c = icmp slt i64 %i1, %n\n  br i1 %c, label %head, label %done\ndone:\n  ret i64 %acc1\n}\n"
      "define i64 @both(i64 %n) #0 {\nentry:\n  %x = call i64 @fib(i64 %n)\n  %y = call i64 @sum(i64 %n)\n"
      "  %r = add i64 %x, %y\n  ret i64 %r\n}\n");
  auto* both = reinterpret_cast<int64_t (*)(int64_t)>(Jit::instance().lookup(*unit.dylib, "both"));
  SplitCompileLayer::setChunkCountForTests(0);
  ASSERT_NE(both, nullptr);
  // The loop leaves the nth Fibonacci number in `a`. @sum adds i + fib(10), that is i + 55, for
  // each i below n. For n = 20 this is 6765 + 190 + 1100 = 8055.
  const auto expected = [](int64_t n) {
    int64_t a = 0, b = 1;
    for (int64_t i = 0; i < n; ++i) {
      const int64_t next = a + b;
      a = b;
      b = next;
    }
    return a + n * (n - 1) / 2 + 55 * n;
  };
  EXPECT_EQ(both(20), expected(20));
  // Without this wait the swap could still be pending when the slot is read.
  Tiering::waitUntilIdle();
  void* slot = Jit::instance().lookup(*unit.dylib, "fib.tier.slot");
  void* hot = Jit::instance().lookup(*unit.dylib, hotVersionName("fib"));
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(hot, nullptr);
  // The lookup gives the address of the slot variable, so one load yields the code address that
  // calls go through.
  EXPECT_EQ(*static_cast<void**>(slot), hot) << "the hot version was swapped in";
  EXPECT_EQ(both(24), expected(24));
}

// Units removed while their functions wait to be recompiled, or are being
// recompiled: the recompiling thread must find them gone and write nothing.
TEST(Tiering, UnitsRemovedWhileRecompilingAreForgotten) {
  waited = true;
  const std::string ir =
      "define i64 @spin(i64 %n) #0 {\nentry:\n  br label %head\nhead:\n"
      "  %i = phi i64 [0, %entry], [%i1, %head]\n  %i1 = add i64 %i, 1\n  %c = icmp slt i64 %i1, %n\n"
      "  br i1 %c, label %head, label %done\ndone:\n  ret i64 %i1\n}\n";
  // The count covers the whole process, so only its growth says anything about this test.
  const size_t swappedBefore = Tiering::swappedCount();
  for (int round = 0; round < 20; ++round) {
    Unit unit = addUnit(ir);
    auto* spin = reinterpret_cast<int64_t (*)(int64_t)>(Jit::instance().lookup(*unit.dylib, "spin"));
    ASSERT_NE(spin, nullptr);
    // The loop tests after adding, so it returns n for any n of at least 1. The run grows from 1
    // step to 19001 over the rounds, which varies how far recompiling has got when the unit is
    // removed. Waiting here would defeat the test.
    EXPECT_EQ(spin(1000 * round + 1), 1000 * round + 1);
    EXPECT_TRUE(Jit::instance().removeModule(unit.tracker));
    // Even rounds drop the dylib too, after its module; odd rounds leave the dylib behind without
    // the code.
    if (round % 2 == 0) Jit::instance().removeLayerDylib(unit.dylib);
  }
  Tiering::waitUntilIdle();
  Unit kept = addUnit(ir);
  auto* spin = reinterpret_cast<int64_t (*)(int64_t)>(Jit::instance().lookup(*kept.dylib, "spin"));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin(5), 5);
  Tiering::waitUntilIdle();
  EXPECT_GT(Tiering::swappedCount(), swappedBefore) << "a unit that stays is still recompiled";
  EXPECT_EQ(spin(7), 7);
}

}  // namespace
}  // namespace quarix
