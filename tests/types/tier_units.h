#pragma once
// Units of hand-written IR added to the process JIT for the tiering tests,
// each in a dylib of its own that binds tierWaitOnce (the test defines it).

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <llvm/AsmParser/Parser.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/SourceMgr.h>

#include "compiler/jit/jit.h"
#include "compiler/tiers/tiered_functions.h"
#include "compiler/tiers/tiering.h"

namespace quarix {

extern "C" void tierWaitOnce();

constexpr const char* kAttributes = "attributes #0 = { \"quarix-optimize\" }\n";

struct Unit {
  llvm::orc::JITDylib* dylib = nullptr;
  llvm::orc::ResourceTrackerSP tracker;
};

inline Unit addUnit(const std::string& ir) {
  Jit& jit = Jit::instance();
  Unit unit;
  unit.dylib = jit.createLayerDylib();
  EXPECT_NE(unit.dylib, nullptr);
  jit.defineAbsolute(*unit.dylib, "tierWaitOnce", reinterpret_cast<const void*>(&tierWaitOnce));
  llvm::SMDiagnostic error;
  std::unique_ptr<llvm::Module> module =
      llvm::parseAssemblyString(ir + "declare void @tierWaitOnce()\n" + kAttributes, error, jit.context());
  EXPECT_NE(module, nullptr) << error.getMessage().str();
  if (module == nullptr) return unit;
  module->setDataLayout(jit.dataLayout());
  module->setTargetTriple(jit.targetTriple().str());
  unit.tracker = jit.addModule(*unit.dylib, std::move(module));
  EXPECT_NE(unit.tracker, nullptr);
  return unit;
}

// A function that calls itself twice: swapped through its slot.
inline constexpr const char* kFibIr =
    "define i64 @fib(i64 %n) #0 {\nentry:\n  %small = icmp slt i64 %n, 2\n  br i1 %small, label %base, label %more\n"
    "base:\n  ret i64 %n\nmore:\n  %a = sub i64 %n, 1\n  %fa = call i64 @fib(i64 %a)\n  %b = sub i64 %n, 2\n"
    "  %fb = call i64 @fib(i64 %b)\n  %s = add i64 %fa, %fb\n  ret i64 %s\n}\n";

// Once the tier thread is idle: calls through the function's slot reach its
// optimised version.
inline void expectHotVersionSwappedIn(const Unit& unit, const std::string& function) {
  void* slot = Jit::instance().lookup(*unit.dylib, function + ".tier.slot");
  void* hot = Jit::instance().lookup(*unit.dylib, hotVersionName(function));
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(hot, nullptr);
  EXPECT_EQ(*static_cast<void**>(slot), hot) << function << ": the hot version is swapped in";
}

using FibEntry = int64_t (*)(int64_t);

// A unit of kFibIr whose first call made it hot, once the tier thread is
// idle and its optimised version is swapped in; null when it failed.
inline FibEntry fibRunHot(Unit& unit) {
  unit = addUnit(kFibIr);
  auto* fib = reinterpret_cast<FibEntry>(Jit::instance().lookup(*unit.dylib, "fib"));
  EXPECT_NE(fib, nullptr);
  if (fib == nullptr) return nullptr;
  EXPECT_EQ(fib(24), 46368);
  Tiering::waitUntilIdle();
  expectHotVersionSwappedIn(unit, "fib");
  return fib;
}

}  // namespace quarix
