// The tier compiler swapping functions while they run: each round adds
// units whose loop calls a recursive function, every call hot, and runs
// them on the test's thread while the tier thread makes their loop entries
// and whole versions at its own pace and swaps them in; some units are
// removed at once, while their functions wait or are being recompiled.
// Every run returns what the source computes, and the units that stay end
// on their optimised versions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/tiers/tiering.h"
#include "tier_units.h"

namespace quarix {
namespace {

// Each process is one test; the setting is read at the first part.
const bool kEveryCallHot = [] {
  setenv("QUARIX_TIERING", "1", 1);
  return true;
}();

}  // namespace

// Bound by every unit; these units never call it.
extern "C" void tierWaitOnce() {}

namespace {

// work(n): the sum over i < n of fib(12) + i % 7, its loop turning while
// fib and the loop itself are swapped.
const std::string kWorkIr = std::string(kFibIr) +
                            "define i64 @work(i64 %n) #0 {\nentry:\n  br label %head\nhead:\n"
                            "  %i = phi i64 [0, %entry], [%i1, %body]\n  %acc = phi i64 [0, %entry], [%acc1, %body]\n"
                            "  %c = icmp slt i64 %i, %n\n  br i1 %c, label %body, label %done\nbody:\n"
                            "  %f = call i64 @fib(i64 12)\n  %m = srem i64 %i, 7\n  %t = add i64 %f, %m\n"
                            "  %acc1 = add i64 %acc, %t\n  %i1 = add i64 %i, 1\n  br label %head\n"
                            "done:\n  ret i64 %acc\n}\n";

int64_t expectedWork(int64_t n) {
  int64_t sum = 0;
  for (int64_t i = 0; i < n; ++i) sum += 144 + i % 7;
  return sum;
}

using WorkEntry = int64_t (*)(int64_t);

TEST(TieringStress, FunctionsAreSwappedWhileTheyRunAndWhileTheirUnitsGo) {
  constexpr int kRounds = 6;
  constexpr int kUnitsPerRound = 3;
  std::vector<Unit> kept;
  for (int round = 0; round < kRounds; ++round) {
    for (int u = 0; u < kUnitsPerRound; ++u) {
      SCOPED_TRACE("round " + std::to_string(round) + " unit " + std::to_string(u));
      Unit unit = addUnit(kWorkIr);
      auto* work = reinterpret_cast<WorkEntry>(Jit::instance().lookup(*unit.dylib, "work"));
      ASSERT_NE(work, nullptr);
      const int64_t n = 2000 + 1000 * u + 300 * round;
      EXPECT_EQ(work(n), expectedWork(n));
      EXPECT_EQ(work(n / 2), expectedWork(n / 2));
      if (u == 0) {
        // Gone while its functions wait for the tier thread or are on it.
        EXPECT_TRUE(Jit::instance().removeModule(unit.tracker));
        if (round % 2 == 0) Jit::instance().removeLayerDylib(unit.dylib);
      } else {
        kept.push_back(unit);
      }
    }
  }
  Tiering::waitUntilIdle();
  for (const Unit& unit : kept) {
    auto* work = reinterpret_cast<WorkEntry>(Jit::instance().lookup(*unit.dylib, "work"));
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work(5000), expectedWork(5000)) << "on the optimised versions";
    expectHotVersionSwappedIn(unit, "fib");
    expectHotVersionSwappedIn(unit, "work");
  }
}

}  // namespace
}  // namespace quarix
