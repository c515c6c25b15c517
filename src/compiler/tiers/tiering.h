#pragma once
// Tiered compilation: parts that loop are compiled cheaply first, and each
// function of them that runs hot is compiled again, fully optimised, on a
// thread of its own, then swapped in (see tiered_functions.h). The window
// thread never waits for it.
//
// QUARIX_TIERING chooses: unset, tiers with the usual threshold; a number,
// tiers with that threshold (1 recompiles each function at its first call);
// "cheap", every part compiled cheaply and never again; "off", parts that
// loop optimised fully at once. Without fast selection there are no tiers.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <llvm/ExecutionEngine/Orc/Core.h>
#include <llvm/ExecutionEngine/Orc/LLJIT.h>

#include "compiler/tiers/tiered_functions.h"

namespace quarix {

class CodeCache;

enum class TieringMode { Off, CheapOnly, Tiered };

class Tiering {
public:
  // Calls plus loop turns after which a function is recompiled.
  static constexpr uint64_t kDefaultThreshold = 10000;

  // Read from the environment once.
  static TieringMode mode();
  static uint64_t threshold();

  // Done by the JIT once it exists: the registry follows the removal of
  // units, hot versions are kept in `cache` (null: none), tiers are made
  // only with `fastSelection`, and the report symbol is defined in `dylib`.
  static void install(llvm::orc::LLJIT& jit, CodeCache* cache, bool fastSelection);
  static void defineReportSymbol(llvm::orc::LLJIT& jit, llvm::orc::JITDylib& dylib);

  // Records the functions of a part just made cheap, with the part as it
  // was before (as bitcode, which `keeper` keeps where it lies), for when
  // one of them runs hot. The part is compiled into `dylib` under
  // `tracker`; the hot versions go there too.
  static void addPart(std::string_view bitcode, std::shared_ptr<const void> keeper, llvm::orc::JITDylib& dylib,
                      llvm::orc::ResourceTrackerSP tracker, std::vector<TieredFunction> functions);

  // Held while code is removed from the JIT, and by the recompiling thread
  // while it links and looks up: a unit never goes half-way through either.
  static std::mutex& removalLock();

  // Blocks until no reported function is waiting or being recompiled.
  static void waitUntilIdle();
  // At the end of the process: with a compiled-code cache, the functions
  // reported so far are compiled and kept (not linked), up to `bound`, and
  // the thread is stopped once it got through them.
  static void finishForExit(std::chrono::milliseconds bound);
  // Functions swapped to their optimised version so far.
  static size_t swappedCount();
};

}  // namespace quarix
