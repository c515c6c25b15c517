/*
 * Offers a module's definitions to ORC and compiles them in parts, as they are asked for.
 * materialize first tries to replay a recorded manifest from the code cache; otherwise
 * PartCollector gathers the requested definitions and what they reach, leaveTheRest gives the
 * others back as a new unit, and emitPart sends the chosen ones to the base layer. Units cut from
 * one module share a Source, whose flags record whether parts were taken and the variables placed.
 * The rest has to be given back before the part is emitted, and materialize holds the context's
 * lock throughout.
 */
#include "compiler/tiers/lazy_module_unit.h"

#include <algorithm>
#include <map>
#include <vector>

#include <llvm/ADT/DenseSet.h>
#include <llvm/ADT/SmallPtrSet.h>
#include <llvm/ExecutionEngine/Orc/Mangling.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/GlobalAlias.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Module.h>

#include "compiler/cache/code_cache.h"
#include "compiler/cache/own_bitcode.h"
#include "compiler/cache/code_cache_marks.h"
#include "compiler/tiers/part_builder.h"
#include "compiler/tiers/part_compiler.h"
#include "compiler/cache/part_manifest.h"
#include "compiler/tiers/run_once_functions.h"
#include "compiler/tiers/tiering.h"

namespace quarix {
namespace {

// The definitions of one unit that a part needs: the requested ones and,
// transitively, every definition of the unit they refer to that is not yet
// compiled.
class PartCollector {
public:
  // Keeps both maps by reference: symbols names the whole module's definitions, pending only those
  // this unit still has to compile.
  PartCollector(const llvm::DenseMap<const llvm::GlobalValue*, llvm::orc::SymbolStringPtr>& symbols,
                const std::map<llvm::orc::SymbolStringPtr, llvm::GlobalValue*>& pending)
      : symbols_(symbols), pending_(pending) {}

  // A definition compiled earlier has a symbol but is no longer pending, so it stays an outside
  // reference: if f calls g and h and g is done, only h joins f. The insert test also ends cycles
  // such as two functions calling each other.
  void choose(const llvm::GlobalValue* value) {
    auto symbol = symbols_.find(value);
    if (symbol == symbols_.end() || pending_.count(symbol->second) == 0) return;
    if (chosen_.insert(value).second) {
      list_.push_back(value);
      waiting_.push_back(value);
    }
  }

  // Scans each chosen definition once; what walk finds goes through choose, which may put more on
  // waiting_. Call it after the requested names were chosen and take the error afterwards, even
  // when all went well.
  void close() {
    while (!waiting_.empty()) {
      const llvm::GlobalValue* value = waiting_.back();
      waiting_.pop_back();
      if (const auto* function = llvm::dyn_cast<llvm::Function>(value)) {
        // A module read lazily reads a body when a part first needs it
        // (reading is all it does to the module).
        if (function->isMaterializable()) {
          // A body that cannot be read does not stop the scan: the errors are joined, and
          // materialize fails the whole part for them.
          if (llvm::Error error = const_cast<llvm::Function*>(function)->materialize()) {
            error_ = llvm::joinErrors(std::move(error_), std::move(error));
            continue;
          }
        }
        for (const llvm::Instruction& instruction : llvm::instructions(*function)) {
          for (const llvm::Use& operand : instruction.operands()) {
            if (const auto* constant = llvm::dyn_cast<llvm::Constant>(operand.get())) walk(constant);
          }
        }
      } else if (const auto* variable = llvm::dyn_cast<llvm::GlobalVariable>(value)) {
        if (variable->hasInitializer()) walk(variable->getInitializer());
      } else if (const auto* alias = llvm::dyn_cast<llvm::GlobalAlias>(value)) {
        // An alias has to be defined in the same module as what it points to.
        walk(alias->getAliasee());
      }
    }
  }

  // What reading the bodies of a lazily read module failed with, if anything.
  llvm::Error takeError() { return std::move(error_); }

  bool chosen(const llvm::GlobalValue* value) const { return chosen_.count(value) != 0; }
  // Counts pending definitions only, so it equals the size of the pending map exactly when
  // everything left was chosen.
  size_t size() const { return chosen_.size(); }

  // The chosen definitions in the order of the unit's module, so that the
  // part is the same whatever order they were found in (globals added to
  // the module after the unit was made keep the order they were found in).
  std::vector<const llvm::GlobalValue*> inModuleOrder(
      const llvm::DenseMap<const llvm::GlobalValue*, unsigned>& places) const {
    // lookup gives 0 for a global without a place, so late globals tie with the module's first one
    // and come out at the front, in the order found.
    std::vector<const llvm::GlobalValue*> ordered = list_;
    std::stable_sort(ordered.begin(), ordered.end(), [&places](const llvm::GlobalValue* a, const llvm::GlobalValue* b) {
      return places.lookup(a) < places.lookup(b);
    });
    return ordered;
  }

private:
  // Constants nest (a GEP of a string literal, an array of function
  // addresses): an explicit stack, each constant seen once.
  void walk(const llvm::Constant* root) {
    std::vector<const llvm::Constant*> stack{root};
    while (!stack.empty()) {
      const llvm::Constant* constant = stack.back();
      stack.pop_back();
      // Shared by all walks of one collector, so a constant used by many instructions is taken
      // apart once.
      if (!seen_.insert(constant).second) continue;
      if (const auto* global = llvm::dyn_cast<llvm::GlobalValue>(constant)) {
        choose(global);
        // Does not go into the global itself: close does that if it was chosen, and an already
        // compiled variable must not bring in what its initializer refers to.
        continue;
      }
      for (const llvm::Use& operand : constant->operands()) {
        if (const auto* inner = llvm::dyn_cast<llvm::Constant>(operand.get())) stack.push_back(inner);
      }
    }
  }

  const llvm::DenseMap<const llvm::GlobalValue*, llvm::orc::SymbolStringPtr>& symbols_;
  const std::map<llvm::orc::SymbolStringPtr, llvm::GlobalValue*>& pending_;
  llvm::SmallPtrSet<const llvm::GlobalValue*, 32> chosen_;
  llvm::SmallPtrSet<const llvm::Constant*, 32> seen_;
  std::vector<const llvm::GlobalValue*> list_;
  // Chosen but not yet scanned; empty once close returns.
  std::vector<const llvm::GlobalValue*> waiting_;
  llvm::Error error_ = llvm::Error::success();
};

// The tiering settings a part's first code is made for.
std::string tierText() {
  // A mode of value 2 and a threshold of 500 give "2 500". The text goes into manifest keys and
  // part identities, so a change of either setting leads to other entries.
  return std::to_string(static_cast<int>(Tiering::mode())) + " " + std::to_string(Tiering::threshold());
}

// A part carries what it uses: declarations nothing refers to (most of the
// runtime library's natives) would only slow down its optimisation and
// code generation.
void dropUnusedDeclarations(llvm::Module& part) {
  // The iterator moves on before the erase, which would invalidate it.
  for (auto function = part.begin(); function != part.end();) {
    llvm::Function& current = *function++;
    if (current.isDeclaration() && current.use_empty()) current.eraseFromParent();
  }
  for (auto variable = part.global_begin(); variable != part.global_end();) {
    llvm::GlobalVariable& current = *variable++;
    if (current.isDeclaration() && current.use_empty()) current.eraseFromParent();
  }
}

}  // namespace

std::unique_ptr<LazyModuleUnit> LazyModuleUnit::owning(llvm::orc::ExecutionSession& session,
                                                       std::unique_ptr<llvm::Module> module,
                                                       llvm::orc::ThreadSafeContext context, const std::string& prefix,
                                                       llvm::orc::IRLayer& base) {
  auto source = std::make_shared<Source>();
  // The raw pointer is taken before the module moves into owned. Owning allows compiling the
  // module whole, without a copy.
  source->module = module.get();
  source->owned = std::move(module);
  source->context = std::move(context);
  return make(session, std::move(source), prefix, base);
}

// The caller keeps the module, which must outlive the units made from it. It is changed here too,
// as promoteLocalSymbols renames its locals. Only borrowed modules can replay manifests, see
// manifestKey.
std::unique_ptr<LazyModuleUnit> LazyModuleUnit::borrowing(llvm::orc::ExecutionSession& session, llvm::Module& module,
                                                          llvm::orc::ThreadSafeContext context,
                                                          const std::string& prefix, llvm::orc::IRLayer& base) {
  auto source = std::make_shared<Source>();
  source->module = &module;
  source->context = std::move(context);
  return make(session, std::move(source), prefix, base);
}

std::unique_ptr<LazyModuleUnit> LazyModuleUnit::make(llvm::orc::ExecutionSession& session,
                                                     std::shared_ptr<Source> source, const std::string& prefix,
                                                     llvm::orc::IRLayer& base) {
  auto lock = source->context.getLock();
  llvm::Module& module = *source->module;
  source->name = module.getModuleIdentifier();
  // Without the program's key the identity stays empty, which turns off manifests and the marking
  // of parts.
  if (const llvm::MDString* key = programKeyMark(module)) {
    source->identity = key->getString().str();
    // The zero byte keeps key and prefix apart: "ab" with "c" differs from "a" with "bc".
    source->identity += '\0';
    source->identity += prefix;
  }
  // Has to run before names are mangled and flags taken: it turns locals into symbols that parts
  // can share.
  promoteLocalSymbols(module, prefix);
  llvm::orc::MangleAndInterner mangle(session, module.getDataLayout());
  llvm::orc::SymbolFlagsMap flags;
  Definitions definitions;
  unsigned place = 0;
  for (llvm::GlobalValue& value : module.global_values()) {
    // Globals skipped below get a place as well, so the numbers follow the module's order.
    source->places[&value] = place++;
    // Globals that make no symbol of their own.
    if (!value.hasName() || value.isDeclaration() || value.hasLocalLinkage() ||
        value.hasAvailableExternallyLinkage() || value.hasAppendingLinkage()) {
      continue;
    }
    llvm::orc::SymbolStringPtr name = mangle(value.getName());
    flags[name] = llvm::JITSymbolFlags::fromGlobalValue(value);
    definitions[name] = &value;
    source->symbols[&value] = name;
  }
  return std::unique_ptr<LazyModuleUnit>(
      new LazyModuleUnit(Interface(std::move(flags), nullptr), std::move(source), std::move(definitions), base));
}

LazyModuleUnit::LazyModuleUnit(Interface symbols, std::shared_ptr<Source> source, Definitions definitions,
                               llvm::orc::IRLayer& base)
    : MaterializationUnit(std::move(symbols)),
      source_(std::move(source)),
      definitions_(std::move(definitions)),
      base_(base) {}

llvm::StringRef LazyModuleUnit::getName() const { return source_->name; }

// Stored in the shared Source, so units left over from this one use it too.
void LazyModuleUnit::setTracker(llvm::orc::ResourceTrackerSP tracker) { source_->tracker = std::move(tracker); }

void LazyModuleUnit::setCodeCache(CodeCache* cache) { source_->cache = cache; }

void LazyModuleUnit::materialize(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility) {
  auto lock = source_->context.getLock();
  // Made before anything is chosen, since the key describes the state the choice starts from.
  const std::optional<CodeCacheKey> key = manifestKey(*responsibility);
  if (key && replayManifest(*key, responsibility)) return;

  PartCollector part(source_->symbols, definitions_);
  for (const llvm::orc::SymbolStringPtr& name : responsibility->getRequestedSymbols()) {
    auto definition = definitions_.find(name);
    if (definition != definitions_.end()) part.choose(definition->second);
  }
  // The unit's variables go with its first part: every later part refers
  // to the same storage.
  if (!source_->variablesPlaced) {
    // Aliases are not functions and go along too, as do the pending functions that initializers
    // refer to.
    for (const auto& [name, value] : definitions_) {
      if (!llvm::isa<llvm::Function>(value)) part.choose(value);
    }
  }
  part.close();
  if (llvm::Error error = part.takeError()) {
    responsibility->getExecutionSession().reportError(std::move(error));
    responsibility->failMaterialization();
    return;
  }

  // Everything wanted at once: an owned module is compiled as it is.
  if (source_->owned != nullptr && !source_->partsTaken && part.size() == definitions_.size()) {
    // An earlier part or a discarded name rules this path out, as the module would still hold
    // definitions this unit must not emit. emitPart takes the module apart and passes it on, so
    // nothing may reach it through the Source any more.
    source_->module = nullptr;
    emitPart(std::move(responsibility), std::move(source_->owned), nullptr);
    return;
  }
  // Set before leaveTheRest, because the unit it makes reads the same Source.
  source_->partsTaken = true;
  source_->variablesPlaced = true;

  const std::vector<const llvm::GlobalValue*> chosen = part.inModuleOrder(source_->places);
  std::optional<PartManifest> record;
  if (key) {
    record.emplace();
    for (const llvm::GlobalValue* value : chosen) record->chosen.push_back((*source_->symbols.find(value)->second).str());
  }
  if (!leaveTheRest(*responsibility, [&part](const llvm::GlobalValue* value) { return part.chosen(value); })) return;
  std::unique_ptr<llvm::Module> copy = copyDefinitions(*source_->module, chosen);
  emitPart(std::move(responsibility), std::move(copy), key ? &record : nullptr);
  // emitPart resets the record when the part cannot be replayed, and nothing is saved then. A key
  // exists only with a cache, so cache is not null here.
  if (record && !record->chosen.empty()) source_->cache->store().save(*key, encodePartManifest(*record));
}

// With a, b, c and d pending and a and c chosen, a new unit takes b and d and the responsibility
// keeps a and c. False means the responsibility has already been failed, and the caller just
// returns.
bool LazyModuleUnit::leaveTheRest(llvm::orc::MaterializationResponsibility& responsibility,
                                  const std::function<bool(const llvm::GlobalValue*)>& chosen) {
  // The responsibility holds the unit's symbol flags now.
  const llvm::orc::SymbolFlagsMap& flagsOf = responsibility.getSymbols();
  llvm::orc::SymbolFlagsMap restFlags;
  Definitions restDefinitions;
  for (const auto& [name, value] : definitions_) {
    if (chosen(value)) continue;
    restDefinitions.emplace(name, value);
    auto flags = flagsOf.find(name);
    if (flags != flagsOf.end()) restFlags.try_emplace(name, flags->second);
  }
  if (restFlags.empty()) return true;
  // Built on the same source_, so tracker, cache and the flags about parts carry over.
  std::unique_ptr<LazyModuleUnit> rest(
      new LazyModuleUnit(Interface(std::move(restFlags), nullptr), source_, std::move(restDefinitions), base_));
  if (llvm::Error error = responsibility.replace(std::move(rest))) {
    responsibility.getExecutionSession().reportError(std::move(error));
    responsibility.failMaterialization();
    return false;
  }
  return true;
}

// The key covers what decides which definitions a part gets: a request for f, which calls g,
// yields another part while g is pending than after g was compiled. An owned module gets no key,
// so its parts are not recorded.
std::optional<CodeCacheKey> LazyModuleUnit::manifestKey(
    const llvm::orc::MaterializationResponsibility& responsibility) const {
  if (source_->identity.empty() || source_->cache == nullptr || source_->owned != nullptr) return std::nullopt;
  std::vector<std::string_view> requested;
  for (const llvm::orc::SymbolStringPtr& name : responsibility.getRequestedSymbols()) requested.push_back(*name);
  std::vector<std::string_view> pending;
  pending.reserve(definitions_.size());
  for (const auto& [name, value] : definitions_) pending.push_back(*name);
  return partManifestKey(source_->identity, tierText(), source_->variablesPlaced, std::move(requested),
                         std::move(pending));
}

// An empty module that stands for cached code: it has the layout, target triple and identity of
// the real part but no definitions.
std::unique_ptr<llvm::Module> LazyModuleUnit::placeholderPart(const std::string& identity) const {
  auto part = std::make_unique<llvm::Module>(source_->name, *source_->context.getContext());
  part->setDataLayout(source_->module->getDataLayout());
  part->setTargetTriple(source_->module->getTargetTriple());
  markPartIdentity(*part, identity);
  markPlaceholder(*part);
  return part;
}

// Returns false only while nothing has changed, so that materialize can go on as if there were no
// manifest. Once partsTaken is set it returns true, also after an error, which it has then
// reported itself.
bool LazyModuleUnit::replayManifest(const CodeCacheKey& key,
                                    std::unique_ptr<llvm::orc::MaterializationResponsibility>& responsibility) {
  std::shared_ptr<const CodeCacheBody> body = source_->cache->store().load(key);
  if (!body) return false;
  std::optional<PartManifest> manifest = decodePartManifest(body->bytes());
  if (!manifest) return false;

  // The manifest must fit what is pending now: every definition it chose
  // still to be compiled, the code run once among them, and what the cheap
  // tier adds claimed by nothing yet.
  llvm::orc::ExecutionSession& session = responsibility->getExecutionSession();
  llvm::DenseSet<const llvm::GlobalValue*> chosen;
  for (const std::string& name : manifest->chosen) {
    auto definition = definitions_.find(session.intern(name));
    // Already compiled or discarded, so the recorded choice no longer fits.
    if (definition == definitions_.end()) return false;
    chosen.insert(definition->second);
  }
  llvm::orc::SymbolNameSet once;
  if (manifest->once && manifest->once->symbols.empty()) return false;  // never split off empty
  if (manifest->once) {
    for (const ManifestSymbol& symbol : manifest->once->symbols) {
      llvm::orc::SymbolStringPtr name = session.intern(symbol.name);
      auto definition = definitions_.find(name);
      if (definition == definitions_.end() || chosen.count(definition->second) == 0) return false;
      once.insert(std::move(name));
    }
  }
  llvm::orc::SymbolFlagsMap added;
  if (manifest->tiering) {
    if (Tiering::mode() != TieringMode::Tiered || !tiersUnderUnitTracker(*responsibility)) return false;
    for (const ManifestSymbol& symbol : manifest->tiering->added) {
      llvm::orc::SymbolStringPtr name = session.intern(symbol.name);
      // defineMaterializing below may claim only names that are new to the responsibility.
      if (responsibility->getSymbols().count(name) != 0) return false;
      // Rebuilds the flags from the two raw values that manifestSymbols stored.
      added[name] = llvm::JITSymbolFlags(static_cast<llvm::JITSymbolFlags::FlagNames>(symbol.flags), symbol.targetFlags);
    }
  }
  std::unique_ptr<llvm::Module> oncePart = manifest->once ? placeholderPart(manifest->once->identity) : nullptr;
  std::unique_ptr<llvm::Module> restPart = placeholderPart(manifest->rest.identity);
  // Both placeholders must pass before the first change of state, since they hold no definitions
  // that could be compiled instead.
  if (oncePart != nullptr && !CodeCache::beforeOptimisation(source_->cache, *oncePart)) return false;
  if (!CodeCache::beforeOptimisation(source_->cache, *restPart)) return false;

  source_->partsTaken = true;
  source_->variablesPlaced = true;
  if (!leaveTheRest(*responsibility, [&chosen](const llvm::GlobalValue* value) { return chosen.count(value) != 0; })) {
    return true;
  }
  if (oncePart != nullptr) {
    // After leaveTheRest the responsibility is down to the chosen names. Delegating takes the
    // run-once ones out, and the names added below then go with the rest part.
    auto onceResponsibility = responsibility->delegate(once);
    if (!onceResponsibility) {
      session.reportError(onceResponsibility.takeError());
      responsibility->failMaterialization();
      return true;
    }
    base_.emit(std::move(*onceResponsibility), llvm::orc::ThreadSafeModule(std::move(oncePart), source_->context));
  }
  if (manifest->tiering) {
    // Claimed before the rest is emitted, because its code defines these names beyond the ones the
    // unit promised.
    if (llvm::Error error = responsibility->defineMaterializing(std::move(added))) {
      session.reportError(std::move(error));
      responsibility->failMaterialization();
      return true;
    }
    // The recompiler reads the part's bitcode where it lies in the mapped entry.
    Tiering::addPart(manifest->tiering->before, body, responsibility->getTargetJITDylib(), source_->tracker,
                     std::move(manifest->tiering->functions));
  }
  base_.emit(std::move(responsibility), llvm::orc::ThreadSafeModule(std::move(restPart), source_->context));
  return true;
}

namespace {

std::vector<ManifestSymbol> manifestSymbols(const llvm::orc::SymbolFlagsMap& flags) {
  std::vector<ManifestSymbol> symbols;
  symbols.reserve(flags.size());
  for (const auto& [name, flag] : flags) {
    symbols.push_back({(*name).str(), flag.getRawFlagsValue(), flag.getTargetFlags()});
  }
  // Sorted, so that the same parts make the same manifest.
  std::sort(symbols.begin(), symbols.end(),
            [](const ManifestSymbol& a, const ManifestSymbol& b) { return a.name < b.name; });
  return symbols;
}

}  // namespace

// A null record and an empty optional both mean that nothing is recorded. Resetting the record
// gives up the manifest, but does not by itself stop the part from being compiled.
void LazyModuleUnit::emitPart(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
                              std::unique_ptr<llvm::Module> part, std::optional<PartManifest>* record) {
  std::unique_ptr<llvm::Module> once = takeRunOnceFunctions(*part);
  if (once != nullptr) {
    llvm::orc::MangleAndInterner mangle(responsibility->getExecutionSession(), part->getDataLayout());
    llvm::orc::SymbolNameSet names;
    llvm::orc::SymbolFlagsMap onceFlags;
    for (const llvm::Function& function : *once) {
      if (function.isDeclaration()) continue;
      llvm::orc::SymbolStringPtr name = mangle(function.getName());
      // Read before delegate, which takes these names out of the responsibility.
      auto flags = responsibility->getSymbols().find(name);
      if (flags != responsibility->getSymbols().end()) onceFlags.try_emplace(name, flags->second);
      names.insert(std::move(name));
    }
    auto onceResponsibility = responsibility->delegate(names);
    if (!onceResponsibility) {
      responsibility->getExecutionSession().reportError(onceResponsibility.takeError());
      responsibility->failMaterialization();
      if (record != nullptr) record->reset();
      return;
    }
    dropUnusedDeclarations(*once);
    std::string identity = markIdentity(*once, "run once");
    if (record != nullptr && *record) {
      // A manifest replays only if all its parts come from the cache, so one uncached part drops
      // it whole.
      if (isUncached(*once)) record->reset();
      else (*record)->once = ManifestPart{std::move(identity), manifestSymbols(onceFlags)};
    }
    base_.emit(std::move(*onceResponsibility), llvm::orc::ThreadSafeModule(std::move(once), source_->context));
  }
  dropUnusedDeclarations(*part);
  const bool loops = PartCompiler::loops(*part);
  // Only a part with loops can get a cheap first tier. False means the responsibility was already
  // failed.
  if (loops && !makeFirstTier(*responsibility, *part, record)) {
    if (record != nullptr) record->reset();
    return;
  }
  // Taken after makeFirstTier, so the names it added count in the identity.
  std::string identity = markIdentity(*part, loops ? "loops" : "straight");
  if (record != nullptr && *record) {
    // getSymbols now lacks the run-once names and includes those claimed by makeFirstTier. It is
    // read before emit takes the responsibility.
    if (isUncached(*part)) record->reset();
    else (*record)->rest = ManifestPart{std::move(identity), manifestSymbols(responsibility->getSymbols())};
  }
  base_.emit(std::move(responsibility), llvm::orc::ThreadSafeModule(std::move(part), source_->context));
}

// Compares resource keys. If the key cannot be had, because the resources are already removed, the
// error is swallowed and the answer is no; a unit without a tracker gets the same answer.
bool LazyModuleUnit::tiersUnderUnitTracker(llvm::orc::MaterializationResponsibility& responsibility) const {
  llvm::orc::ResourceKey key = 0;
  if (llvm::Error error = responsibility.withResourceKeyDo([&key](llvm::orc::ResourceKey found) { key = found; })) {
    llvm::consumeError(std::move(error));
    return false;
  }
  return source_->tracker != nullptr && source_->tracker->getKeyUnsafe() == key;
}

// Returns false only after failing the responsibility; true also covers the cases where the part
// stays as it was.
bool LazyModuleUnit::makeFirstTier(llvm::orc::MaterializationResponsibility& responsibility, llvm::Module& part,
                                   std::optional<PartManifest>* record) {
  switch (Tiering::mode()) {
    case TieringMode::Off:
      return true;
    case TieringMode::CheapOnly:
      markCheapTier(part);
      return true;
    case TieringMode::Tiered:
      break;
  }
  // The hot versions join the unit's code, so they go when it goes.
  if (!tiersUnderUnitTracker(responsibility)) return true;

  // Shared by the recompiler and the manifest recorded for the cache.
  auto before = std::make_shared<std::string>();
  {
    // Written before makeCheapTier changes the part, since the recompiler starts from this text.
    // The inner scope ends the stream, so the string is complete when it is read.
    llvm::raw_string_ostream out(*before);
    writeOwnBitcode(part, out);
  }
  std::vector<TieredFunction> functions = makeCheapTier(part, Tiering::threshold());
  if (functions.empty()) return true;
  // The cheap tier is made from `before` by a fixed rule: the cache keys
  // the part by what it was made from instead of writing it out again.
  markDerivedFrom(part, *before, "cheap tier " + std::to_string(Tiering::threshold()));

  // The stubs keep the names; what came with them is claimed here.
  llvm::orc::MangleAndInterner mangle(responsibility.getExecutionSession(), part.getDataLayout());
  const llvm::orc::SymbolFlagsMap& claimed = responsibility.getSymbols();
  llvm::orc::SymbolFlagsMap made;
  for (const llvm::GlobalValue& value : part.global_values()) {
    if (value.isDeclaration() || !value.hasName() || value.hasLocalLinkage() ||
        value.hasAvailableExternallyLinkage() || value.hasAppendingLinkage()) {
      continue;
    }
    llvm::orc::SymbolStringPtr name = mangle(value.getName());
    // Names already claimed need no second claim: with f claimed, only what was newly made beside
    // f is added.
    if (claimed.count(name) == 0) made[name] = llvm::JITSymbolFlags::fromGlobalValue(value);
  }
  if (record != nullptr && *record) {
    // A function whose two lists differ in length cannot be recorded; the part is still tiered,
    // but without a manifest.
    const bool headsMatch = std::all_of(functions.begin(), functions.end(), [](const TieredFunction& function) {
      return function.entryHeads.size() == function.entrySlots.size();
    });
    // Copies functions and reads made while both are whole; they are moved away below.
    if (headsMatch) (*record)->tiering = ManifestTiering{*before, before, functions, manifestSymbols(made)};
    else record->reset();
  }
  if (llvm::Error error = responsibility.defineMaterializing(std::move(made))) {
    responsibility.getExecutionSession().reportError(std::move(error));
    responsibility.failMaterialization();
    return false;
  }
  // Comes after the claim succeeded, so a part that failed there is not registered.
  Tiering::addPart(*before, before, responsibility.getTargetJITDylib(), source_->tracker, std::move(functions));
  return true;
}

// Joins identity, kind, tier settings and names with zero bytes: a "loops" part with f and g under
// settings "2 500" adds loops, 2 500, f and g, in that order. For a module without identity it
// returns an empty text and marks nothing.
std::string LazyModuleUnit::markIdentity(llvm::Module& part, llvm::StringRef kind) const {
  if (source_->identity.empty()) return {};
  // What decides the part's code besides the program: the tier it is made
  // for, and which of the program's definitions it holds.
  std::vector<llvm::StringRef> names;
  for (const llvm::GlobalValue& value : part.global_values()) {
    if (!value.isDeclaration() && value.hasName()) names.push_back(value.getName());
  }
  // Sorted, so the order of globals in the part does not change its identity.
  std::sort(names.begin(), names.end());
  std::string identity = source_->identity;
  identity += '\0';
  identity += kind;
  identity += '\0';
  identity += tierText();
  for (llvm::StringRef name : names) {
    identity += '\0';
    identity += name;
  }
  markPartIdentity(part, identity);
  return identity;
}

// Without the flag, an owned module of a and b with b discarded would look wholly chosen once a is
// requested, one of one, and go out with b still in it.
void LazyModuleUnit::discard(const llvm::orc::JITDylib&, const llvm::orc::SymbolStringPtr& name) {
  // A definition elsewhere wins; this one is never compiled.
  if (definitions_.erase(name) != 0) source_->partsTaken = true;
}

// Gives locals and unnamed definitions names that other parts can refer to: with prefix "m", a
// local helper function and an unnamed string become m.0 and m.1. The count rises only for renamed
// values, in module order, so the same module and prefix give the same names, as the cached
// identities need. Prefixes must differ between modules that share a dylib.
void promoteLocalSymbols(llvm::Module& module, const std::string& prefix) {
  int count = 0;
  for (llvm::GlobalValue& value : module.global_values()) {
    if (value.isDeclaration()) continue;
    if (!value.hasLocalLinkage() && value.hasName()) continue;
    std::string name = prefix;
    name += '.';
    name += std::to_string(count++);
    value.setName(name);
    // Linkage comes first, as LLVM allows only default visibility on a local symbol. Hidden
    // visibility then keeps the new name from being exported.
    value.setLinkage(llvm::GlobalValue::ExternalLinkage);
    value.setVisibility(llvm::GlobalValue::HiddenVisibility);
  }
}

}  // namespace quarix
