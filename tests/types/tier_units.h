#pragma once
// Units of hand-written IR added to the process JIT for the tiering tests,
// each in a dylib of its own that binds tierWaitOnce (the test defines it).

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <llvm/AsmParser/Parser.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/SourceMgr.h>

#include "compiler/types/jit.h"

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

}  // namespace quarix
