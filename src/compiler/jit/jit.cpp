/*
 * Builds the one LLJIT of the process and offers the operations on it: modules, layer dylibs,
 * absolute addresses, lookups and removal. The constructor reads the two settings below, wires a
 * PartCompiler and a PartLinkingLayer into LLJIT and puts a SplitCompileLayer beside them, so both
 * settings must be made first. Both ways of adding a module wrap it in a LazyModuleUnit and meet
 * in define(), which ties the unit to a tracker; removeModule() works through that tracker. A
 * failure during construction ends the process, while later ones are logged and reported as null,
 * false or a smaller count.
 */
#include "compiler/jit/jit.h"

#include <optional>

#include <llvm/ExecutionEngine/JITSymbol.h>
#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/Support/TargetSelect.h>

#include "compiler/cache/code_cache.h"
#include "compiler/linker/jit_code_arena.h"
#include "compiler/tiers/lazy_module_unit.h"
#include "compiler/tiers/part_compiler.h"
#include "compiler/linker/part_linking_layer.h"
#include "compiler/tiers/pass_pipelines.h"
#include "compiler/tiers/split_compile_layer.h"
#include "compiler/tiers/tiering.h"
#include "support/log.h"

namespace quarix {
namespace {

bool fastSelection = true;
std::string codeCacheFolder;

// Moves the value out, or logs the error text and ends the process. Used during construction,
// where there is no JIT yet that could report a failure to a caller.
template <typename T>
T exitOnError(llvm::Expected<T> value, const char* what) {
  if (value) return std::move(*value);
  logPrintf(kLogFatal, "%s: %s", what, llvm::toString(value.takeError()).c_str());
  std::abort();
}

}  // namespace

void Jit::setFastInstructionSelection(bool enabled) { fastSelection = enabled; }
bool Jit::fastInstructionSelection() { return fastSelection; }
void Jit::setCodeCacheFolder(const std::string& folder) { codeCacheFolder = folder; }

// The language runs the initialiser once even when several threads arrive together, and the others
// wait for it. Nothing the constructor runs may therefore call instance() itself.
Jit& Jit::instance() {
  static Jit* jit = new Jit;  // lives to the end of the process
  return *jit;
}

Jit::Jit() : context_(std::make_unique<llvm::LLVMContext>()) {
  // LLVM finds only registered targets, so this comes before anything that makes a target machine.
  // The assembly printer is also what writes object code.
  llvm::InitializeNativeTarget();
  llvm::InitializeNativeTargetAsmPrinter();
  llvm::InitializeNativeTargetAsmParser();

  auto machine = exitOnError(llvm::orc::JITTargetMachineBuilder::detectHost(), "JIT target");
  // The fast machine compiles code that runs once (see PartCompiler): fast
  // selection, and none of the machine passes that pay off only in loops.
  // Machines are made when the first part is compiled; the data layout is
  // known without one on the usual target (checked against each machine).
  machine.setCodeGenOptLevel(fastSelection ? llvm::CodeGenOptLevel::None : llvm::CodeGenOptLevel::Default);
  machine.getOptions().EnableFastISel = fastSelection;
  // An unknown triple takes the slower way: LLVM builds a target machine just to ask it for its
  // layout.
  std::optional<llvm::DataLayout> known = PartCompiler::knownDataLayout(machine.getTargetTriple());
  const llvm::DataLayout layout =
      known ? *known : exitOnError(machine.getDefaultDataLayoutForTarget(), "JIT target data layout");
  if (!codeCacheFolder.empty()) {
    // The second argument spells out what machine code depends on besides its IR: triple, CPU,
    // features, selection mode and code model. A host with other features, or a run with the other
    // selection mode, thus gives the cache a different text.
    cache_ = CodeCache::open(codeCacheFolder, machine.getTargetTriple().str() + " " + machine.getCPU() + " " +
                                                  machine.getFeatures().getString() +
                                                  (fastSelection ? " fast " : " full ") + JitCodeArena::codeModelWord());
  }

  // Filled in by the creator below, which captures locals by reference. That holds because LLJIT
  // calls the creator inside create(); afterwards `compiler` is set and can be dereferenced for
  // the split layer.
  PartCompiler* compiler = nullptr;
  jit_ = exitOnError(
      llvm::orc::LLJITBuilder()
          .setJITTargetMachineBuilder(machine)
          .setDataLayout(layout)
          .setCompileFunctionCreator([&compiler, &layout, this](llvm::orc::JITTargetMachineBuilder builder)
                                         -> llvm::Expected<std::unique_ptr<llvm::orc::IRCompileLayer::IRCompiler>> {
            auto made = std::make_unique<PartCompiler>(std::move(builder), layout, fastSelection);
            // Taken before `made` is moved, so the code below reaches the PartCompiler itself even
            // when the cache supplies the compiler LLJIT sees.
            compiler = made.get();
            if (cache_ == nullptr) return made;
            return cache_->compiler(std::move(made));
          })
          .setObjectLinkingLayerCreator([](llvm::orc::ExecutionSession& session, const llvm::Triple&)
                                            -> llvm::Expected<std::unique_ptr<llvm::orc::ObjectLayer>> {
            // The static_cast to PartLinkingLayer further down relies on this type; change the two
            // together.
            return std::make_unique<PartLinkingLayer>(session);
          })
          .create(),
      "JIT creation");
  // The compiler lives as long as the JIT, which is never destroyed.
  OptimizationPipelines::setCompileTarget([compiler] { return compiler != nullptr ? compiler->tuningMachine() : nullptr; });
  // The optimisation that waited for the JIT runs on each part it compiles,
  // unless the part's machine code is in the cache; big parts are compiled
  // on several threads (see SplitCompileLayer).
  split_ = std::make_unique<SplitCompileLayer>(jit_->getExecutionSession(), jit_->getIRCompileLayer(),
                                               static_cast<PartLinkingLayer&>(jit_->getObjLinkingLayer()), *compiler,
                                               cache_.get());
  Tiering::install(*jit_, cache_.get(), fastSelection);
  // The symbol is defined per dylib: here for the main one, in createLayerDylib() for each layer.
  Tiering::defineReportSymbol(*jit_, jit_->getMainJITDylib());
  // Bound to the same context as the modules of newModule(), since LLVM cannot mix IR of different
  // contexts.
  builder_ = std::make_unique<llvm::IRBuilder<>>(context());
}

std::unique_ptr<llvm::Module> Jit::newModule(const std::string& identifier) {
  auto module = std::make_unique<llvm::Module>(identifier, context());
  module->setDataLayout(dataLayout());
  module->setTargetTriple(targetTriple().str());
  return module;
}

llvm::orc::JITDylib* Jit::createLayerDylib() {
  // ORC needs unique dylib names. The count starts at "layer1" and never goes back, not even after
  // a removal or a failed creation.
  auto dylib = jit_->createJITDylib("layer" + std::to_string(++layerCount_));
  if (!dylib) {
    logPrintf(kLogError, "createLayerDylib: %s", llvm::toString(dylib.takeError()).c_str());
    return nullptr;
  }
  Tiering::defineReportSymbol(*jit_, *dylib);
  return &*dylib;
}

// Accepts the null that createLayerDylib() returns on failure. Shares its lock with
// removeModule(), so the removals made here run one at a time.
void Jit::removeLayerDylib(llvm::orc::JITDylib* dylib) {
  if (dylib == nullptr) return;
  std::lock_guard removing(Tiering::removalLock());
  if (auto error = jit_->getExecutionSession().removeJITDylib(*dylib)) {
    logPrintf(kLogError, "removeLayerDylib: %s", llvm::toString(std::move(error)).c_str());
  }
}

bool Jit::defineAbsolute(llvm::orc::JITDylib& dylib, const std::string& name, const void* address) {
  llvm::orc::SymbolMap symbols;
  // Interning adds the target's global prefix where there is one, so callers pass the plain IR
  // name.
  symbols[jit_->mangleAndIntern(name)] = {llvm::orc::ExecutorAddr::fromPtr(address),
                                          llvm::JITSymbolFlags::Exported | llvm::JITSymbolFlags::Absolute};
  if (auto error = dylib.define(llvm::orc::absoluteSymbols(std::move(symbols)))) {
    logPrintf(kLogWarning, "defineAbsolute '%s': %s", name.c_str(), llvm::toString(std::move(error)).c_str());
    return false;
  }
  return true;
}

size_t Jit::defineAbsolutes(llvm::orc::JITDylib& dylib,
                            const std::vector<std::pair<std::string, const void*>>& symbols) {
  if (symbols.empty()) return 0;
  llvm::orc::SymbolMap batch;
  for (const auto& [name, address] : symbols) {
    batch[jit_->mangleAndIntern(name)] = {llvm::orc::ExecutorAddr::fromPtr(address),
                                          llvm::JITSymbolFlags::Exported | llvm::JITSymbolFlags::Absolute};
  }
  // Taken before the batch is moved away. A name listed twice is one key, so three pairs with two
  // distinct names count as 2.
  const size_t count = batch.size();
  auto error = dylib.define(llvm::orc::absoluteSymbols(std::move(batch)));
  if (!error) return count;
  // ORC refuses the whole batch if one name is taken, so nothing has been defined yet. With 2 of
  // 300 names taken, the loop defines 298 and logs the other two, which is why this error can be
  // dropped; an LLVM error must be consumed explicitly.
  llvm::consumeError(std::move(error));
  size_t defined = 0;
  for (const auto& [name, address] : symbols) {
    if (defineAbsolute(dylib, name, address)) ++defined;
  }
  return defined;
}

llvm::orc::ResourceTrackerSP Jit::addModule(llvm::orc::JITDylib& dylib, std::unique_ptr<llvm::Module> module) {
  // Fills in only an empty layout; one the module already carries is kept.
  if (module->getDataLayout().isDefault()) module->setDataLayout(dataLayout());
  return define(dylib, LazyModuleUnit::owning(jit_->getExecutionSession(), std::move(module), context_, nextUnitPrefix(),
                                              *split_));
}

llvm::orc::ResourceTrackerSP Jit::addSharedModule(llvm::orc::JITDylib& dylib, llvm::Module& module) {
  // Writes to the caller's own module, unlike the compilation, which works on copies.
  if (module.getDataLayout().isDefault()) module.setDataLayout(dataLayout());
  return define(dylib, LazyModuleUnit::borrowing(jit_->getExecutionSession(), module, context_, nextUnitPrefix(),
                                                 *split_));
}

// Gives "quarix.unit1", "quarix.unit2" and so on. A number is used up even if the unit is then
// refused, so two units never share one.
std::string Jit::nextUnitPrefix() {
  std::string prefix = "quarix.unit";
  prefix += std::to_string(++unitCount_);
  return prefix;
}

// Compiled part by part, each when first wanted (see LazyModuleUnit).
llvm::orc::ResourceTrackerSP Jit::define(llvm::orc::JITDylib& dylib, std::unique_ptr<LazyModuleUnit> unit) {
  auto tracker = dylib.createResourceTracker();
  // Tracker and cache must be set before define(): from then on the dylib owns the unit, and a
  // lookup on another thread may start compiling it at once.
  unit->setTracker(tracker);
  unit->setCodeCache(cache_.get());
  if (auto error = dylib.define(std::move(unit), tracker)) {
    logPrintf(kLogError, "addModule: %s", llvm::toString(std::move(error)).c_str());
    return nullptr;
  }
  return tracker;
}

bool Jit::removeModule(const llvm::orc::ResourceTrackerSP& tracker) {
  // Covers the null tracker of a refused unit; it is not logged again.
  if (!tracker) return false;
  std::lock_guard removing(Tiering::removalLock());
  if (auto error = tracker->remove()) {
    logPrintf(kLogError, "removeModule: %s", llvm::toString(std::move(error)).c_str());
    return false;
  }
  return true;
}

// Waits until the symbol and what it needs are compiled. A missing name and a failed compilation
// both give null; only the verbose log tells them apart.
void* Jit::lookup(llvm::orc::JITDylib& dylib, const std::string& name) {
  auto address = jit_->lookup(dylib, name);
  if (!address) {
    logPrintf(kLogVerbose, "lookup '%s': %s", name.c_str(), llvm::toString(address.takeError()).c_str());
    return nullptr;
  }
  return address->toPtr<void*>();
}

}  // namespace quarix
