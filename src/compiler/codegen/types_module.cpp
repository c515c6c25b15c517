// Types: the module being built, its hand-over to the JIT, the layer's
// absolute symbols and the optimisation pipelines.
#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Module.h>

#include "compiler/linker/absolute_symbol_generator.h"
#include "compiler/jit/jit.h"
#include "compiler/tiers/pass_pipelines.h"
#include "compiler/codegen/types.h"
#include "support/log.h"

namespace quarix {
namespace {

// Holds the LLVM module that code is generated into and hands it to the JIT under the layer's own
// dylib. A module comes from beginModule or adoptModule; a submit strips its metadata records,
// gives bodies to declared natives without an address, publishes the addresses collected so far
// and then passes the module on. Addresses wait in unboundSymbols_ between defineAbsoluteSymbol
// and that publication. After a submit the current module is null, so another must be begun or
// adopted before more code is emitted.
constexpr const char* kMissingNativeSymbol = "quarix.missing_native";

// What a declared native without an implementation does when called.
void quarixMissingNative(const char* name) {
  logPrintf(kLogWarning, "native '%s' is not implemented.", name ? name : "(null)");
}

}  // namespace

void Types::beginModule(const std::string& identifier) {
  ownedModule_ = Jit::instance().newModule(identifier);
  // The raw pointer is an alias for use while emitting; ownedModule_ holds the lifetime, so the
  // two have to change together.
  module = ownedModule_.get();
  // Literal and metadata-text globals belong to the previous module.
  stringGlobals.clear();
  metadataStrings.clear();
}

void Types::adoptModule(std::unique_ptr<llvm::Module> adopted) {
  ownedModule_ = std::move(adopted);
  module = ownedModule_.get();
  if (module != nullptr) {
    // The module may have been built for another layout; sizes and offsets computed from here on
    // must match the JIT's.
    module->setDataLayout(Jit::instance().dataLayout());
    module->setTargetTriple(Jit::instance().targetTriple().str());
  }
  stringGlobals.clear();
  metadataStrings.clear();
}

llvm::orc::JITDylib& Types::dylib() {
  if (dylib_ == nullptr) {
    dylib_ = Jit::instance().createLayerDylib();
    if (dylib_ == nullptr) {
      logPrintf(kLogFatal, "no JIT dylib for the layer");
      std::abort();
    }
    Jit::instance().defineAbsolute(*dylib_, kMissingNativeSymbol, reinterpret_cast<void*>(&quarixMissingNative));
    auto generator = std::make_unique<AbsoluteSymbolGenerator>(Jit::instance().dataLayout().getGlobalPrefix());
    // A plain pointer, taken before the move: the dylib owns the generator from then on, and
    // bindPendingSymbols publishes through it.
    absoluteGenerator_ = generator.get();
    dylib_->addGenerator(std::move(generator));
  }
  return *dylib_;
}

bool Types::bindsSymbol(const std::string& name) const {
  return absoluteSymbols_.contains(name) || declaredNativeNames_.contains(name);
}

void Types::defineAbsoluteSymbol(const std::string& name, const void* address) {
  auto [entry, inserted] = absoluteSymbols_.emplace(name, address);
  if (inserted) {
    // Points at the map's own entry, so absoluteSymbols_ must be a container that keeps its
    // elements in place as it grows.
    unboundSymbols_.push_back(&*entry);
    return;
  }
  if (entry->second == address) return;
  // A later declaration with an implementation wins while the name is unbound.
  auto unbound = std::find(unboundSymbols_.begin(), unboundSymbols_.end(), &*entry);
  if (unbound == unboundSymbols_.end()) {
    logPrintf(kLogWarning, "'%s' is already bound for this layer; the new address is ignored.", name.c_str());
    return;
  }
  // A null address does not replace a known one: null then 0x1000 ends as 0x1000, and so does
  // 0x1000 then null.
  if (entry->second == nullptr || address != nullptr) entry->second = address;
}

void Types::bindPendingSymbols() {
  // Called for its side effect: absoluteGenerator_ is set there and used below.
  dylib();
  std::vector<AbsoluteSymbolGenerator::Symbol> bound;
  bound.reserve(unboundSymbols_.size());
  for (const AbsoluteSymbols::value_type* entry : unboundSymbols_) {
    if (entry->second != nullptr) bound.emplace_back(entry->first, entry->second);
  }
  absoluteGenerator_->publish(bound);
  // Entries without an address leave the list too, so an address that arrives later for such a
  // name is refused with a warning.
  unboundSymbols_.clear();
}

void Types::defineMissingNatives() {
  llvm::LLVMContext& ctx = context();
  llvm::FunctionCallee report = module->getOrInsertFunction(
      kMissingNativeSymbol, llvm::FunctionType::get(llvm::Type::getVoidTy(ctx), {llvm::PointerType::get(ctx, 0)}, false));
  for (const std::string& name : declaredNativeNames_) {
    llvm::Function* function = module->getFunction(name);
    // No function means this module does not refer to the native; one with a body needs no stub.
    if (function == nullptr || !function->isDeclaration()) continue;
    if (auto bound = absoluteSymbols_.find(name); bound != absoluteSymbols_.end() && bound->second != nullptr) continue;
    llvm::IRBuilder<> stub(llvm::BasicBlock::Create(ctx, "entry", function));
    llvm::Constant* text = llvm::ConstantDataArray::getString(ctx, name, true);
    auto* global = new llvm::GlobalVariable(*module, text->getType(), true, llvm::GlobalValue::PrivateLinkage, text, "");
    stub.CreateCall(report, {global});
    llvm::Type* result = function->getReturnType();
    if (result->isVoidTy()) {
      stub.CreateRetVoid();
    } else {
      // The caller still gets a value of the declared type: a native returning an integer yields 0
      // after the warning.
      stub.CreateRet(llvm::Constant::getNullValue(result));
    }
  }
}

ModuleTracker Types::submitModule() {
  if (module == nullptr || ownedModule_ == nullptr) return nullptr;
  stripMetadataRecords(*module);
  // Stubs go in while the module is still held here, and addresses are published before the JIT
  // can look them up.
  defineMissingNatives();
  bindPendingSymbols();
  module = nullptr;
  return jitUnitOf(Jit::instance().addModule(dylib(), std::move(ownedModule_)));
}

ModuleTracker Types::submitModuleKeepingOriginal() {
  if (module == nullptr || ownedModule_ == nullptr) return nullptr;
  stripMetadataRecords(*module);
  defineMissingNatives();
  bindPendingSymbols();
  // The JIT compiles copies of the parts it needs; the original stays here.
  llvm::Module& kept = *ownedModule_;
  keptModules_.push_back(std::move(ownedModule_));
  module = nullptr;
  return jitUnitOf(Jit::instance().addSharedModule(dylib(), kept));
}

bool Types::releaseModule(const ModuleTracker& tracker) {
  return tracker != nullptr && Jit::instance().removeModule(tracker->tracker);
}

void* Types::lookupSymbol(const std::string& name) { return Jit::instance().lookup(dylib(), name); }

void Types::runFunctionPasses(llvm::Function& function) {
  if (!pipelines_) pipelines_ = std::make_unique<OptimizationPipelines>();
  pipelines_->runOnFunction(function);
}

void Types::runModulePasses() {
  if (module == nullptr) return;
  if (!pipelines_) pipelines_ = std::make_unique<OptimizationPipelines>();
  pipelines_->runOnModule(*module);
}

}  // namespace quarix
