#include "compiler/tiers/tiering.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/ExecutionEngine/Orc/CompileUtils.h>
#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/Support/MemoryBuffer.h>

#include "compiler/cache/code_cache.h"
#include "compiler/tiers/pass_pipelines.h"
#include "platform/threads.h"
#include "support/log.h"

namespace quarix {
namespace {

struct Settings {
  TieringMode mode = TieringMode::Tiered;
  uint64_t threshold = Tiering::kDefaultThreshold;
};

Settings readSettings() {
  Settings settings;
  const char* text = std::getenv("QUARIX_TIERING");
  if (text == nullptr || *text == '\0') return settings;
  const std::string value(text);
  if (value == "off") {
    settings.mode = TieringMode::Off;
    return settings;
  }
  if (value == "cheap") {
    settings.mode = TieringMode::CheapOnly;
    return settings;
  }
  char* end = nullptr;
  const unsigned long long threshold = std::strtoull(text, &end, 10);
  if (*end != '\0' || threshold == 0 || value[0] == '-') {
    logPrintf(kLogWarning, "QUARIX_TIERING: '%s' is not off, cheap or a positive count; tiers at %llu", text,
              static_cast<unsigned long long>(Tiering::kDefaultThreshold));
    return settings;
  }
  settings.threshold = threshold;
  return settings;
}

// As the JIT was made (the default until it is).
bool fastSelection = true;

const Settings& settings() {
  static const Settings read = readSettings();
  return read;
}

// A part made cheap: what it was, and where its code lives.
struct TieredPart {
  std::string_view bitcode;
  std::shared_ptr<const void> keeper;  // keeps `bitcode` where it lies
  llvm::orc::JITDylibSP dylib;
  llvm::orc::ResourceTrackerSP tracker;  // null once its code moved to another tracker
  llvm::orc::ResourceKey key = 0;
};

struct HotFunction {
  std::shared_ptr<TieredPart> part;
  TieredFunction names;
  // The next version to make: the entries first when the function has
  // loop heads (the running cheap version waits for them), then the whole.
  int nextVersion = 0;  // 0 entries, 1 whole, 2 nothing more
};

constexpr int kEntriesNext = 0;
constexpr int kWholeNext = 1;
constexpr int kNothingNext = 2;

std::atomic<void*>* atomicAt(uint64_t address) {
  return reinterpret_cast<std::atomic<void*>*>(static_cast<uintptr_t>(address));
}

// The functions of every part made cheap, found by the address of their
// slot once it is known; and the thread that recompiles the reported ones.
// It follows the removal of units: a function whose code is gone is
// forgotten, and its slot is written only while it is known, under the lock
// the removal takes first.
class TierRegistry final : public llvm::orc::ResourceManager {
public:
  void install(llvm::orc::LLJIT& jit, CodeCache* cache) {
    jit_ = &jit;
    cache_ = cache;
    jit.getExecutionSession().registerResourceManager(*this);
  }

  void addPart(std::shared_ptr<TieredPart> part, std::vector<TieredFunction> functions) {
    std::lock_guard hold(mutex_);
    for (TieredFunction& names : functions) {
      auto function = std::make_shared<HotFunction>();
      function->part = part;
      function->names = std::move(names);
      unplaced_.push_back(std::move(function));
    }
  }

  void report(void* slot) {
    std::lock_guard hold(mutex_);
    if (stopping_) return;
    reported_.push_back(slot);
    if (!started_) start();
    wake_.notify_one();
  }

  void waitUntilIdle() {
    std::unique_lock hold(mutex_);
    idle_.wait(hold, [this] { return (reported_.empty() && !busy_) || stopping_ || !started_; });
  }

  // With a cache, the functions reported so far are made and kept, up to
  // `bound`, and none is linked any more: a short program often ends while
  // its hot loop is still being compiled, and without the kept version
  // every run of it would make it again. A thread that got through them
  // is stopped and joined; one still compiling is left to the end of the
  // process, as is the thread when there is no cache.
  void finishForExit(std::chrono::milliseconds bound) {
    {
      std::unique_lock hold(mutex_);
      if (!started_ || stopping_ || cache_ == nullptr) return;
      ending_ = true;
      if (!idle_.wait_for(hold, bound, [this] { return (reported_.empty() && !busy_) || stopping_; })) return;
    }
    stop();
  }

  size_t swapped() const { return swapped_.load(); }

  llvm::Error handleRemoveResources(llvm::orc::JITDylib&, llvm::orc::ResourceKey key) override {
    std::lock_guard hold(mutex_);
    std::erase_if(unplaced_, [key](const std::shared_ptr<HotFunction>& function) { return function->part->key == key; });
    std::erase_if(bySlot_, [key](const auto& entry) { return entry.second->part->key == key; });
    return llvm::Error::success();
  }

  void handleTransferResources(llvm::orc::JITDylib&, llvm::orc::ResourceKey to, llvm::orc::ResourceKey from) override {
    std::lock_guard hold(mutex_);
    auto move = [to, from](const std::shared_ptr<HotFunction>& function) {
      if (function->part->key != from) return;
      function->part->key = to;
      function->part->tracker = nullptr;
    };
    for (const auto& function : unplaced_) move(function);
    for (const auto& [slot, function] : bySlot_) move(function);
  }

private:
  void start() {
    started_ = true;
    if (!platform::createCollectorThread(&thread_, &TierRegistry::run, this, platform::ThreadJoin::Joinable)) {
      logPrintf(kLogWarning, "tiering: no thread to recompile on; functions stay as first compiled");
      stopping_ = true;
      return;
    }
    // The thread finishes its function before the process takes LLVM down.
    std::atexit([] { registryStop(); });
  }

  static void registryStop();

  static void* run(void* self) {
    platform::setCallingThreadName("quarix-tier");
    static_cast<TierRegistry*>(self)->serve();
    return nullptr;
  }

  void serve() {
    std::unique_lock hold(mutex_);
    for (;;) {
      wake_.wait(hold, [this] { return !reported_.empty() || stopping_; });
      if (stopping_) break;
      void* slot = reported_.front();
      reported_.pop_front();
      busy_ = true;
      hold.unlock();
      recompile(slot);
      hold.lock();
      busy_ = false;
      if (reported_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
  }

public:
  void stop() {
    {
      std::lock_guard hold(mutex_);
      if (!started_ || stopping_) {
        stopping_ = true;
        return;
      }
      stopping_ = true;
      wake_.notify_all();
    }
    platform::joinCollectorThread(thread_);
  }

private:
  // The function a slot belongs to, placing the functions whose slots are
  // not known yet (their parts were compiled since the last look).
  std::shared_ptr<HotFunction> take(void* slot, HotVersion& version) {
    std::lock_guard linking(Tiering::removalLock());
    std::vector<std::shared_ptr<HotFunction>> unplaced;
    {
      std::lock_guard hold(mutex_);
      auto found = bySlot_.find(slot);
      if (found == bySlot_.end()) unplaced = unplaced_;
    }
    std::vector<std::pair<void*, std::shared_ptr<HotFunction>>> placed;
    for (const auto& function : unplaced) {
      auto address = jit_->lookup(*function->part->dylib, function->names.slot);
      if (!address) {
        llvm::consumeError(address.takeError());
        continue;
      }
      placed.emplace_back(address->toPtr<void*>(), function);
    }
    std::lock_guard hold(mutex_);
    for (auto& [address, function] : placed) {
      auto still = std::find(unplaced_.begin(), unplaced_.end(), function);
      if (still == unplaced_.end()) continue;  // its unit went meanwhile
      unplaced_.erase(still);
      bySlot_[address] = function;
    }
    auto found = bySlot_.find(slot);
    if (found == bySlot_.end() || found->second->nextVersion == kNothingNext) return nullptr;
    HotFunction& function = *found->second;
    if (function.nextVersion == kEntriesNext && function.names.entryHeads.empty()) function.nextVersion = kWholeNext;
    version = function.nextVersion == kEntriesNext ? HotVersion::Entries : HotVersion::Whole;
    ++function.nextVersion;
    return found->second;
  }

  llvm::TargetMachine* machine() {
    if (machine_ != nullptr) return machine_.get();
    auto builder = llvm::orc::JITTargetMachineBuilder::detectHost();
    if (!builder) {
      llvm::consumeError(builder.takeError());
      return nullptr;
    }
    builder->setCodeGenOptLevel(llvm::CodeGenOptLevel::Default);
    builder->getOptions().EnableFastISel = false;
    auto made = builder->createTargetMachine();
    if (!made) {
      llvm::consumeError(made.takeError());
      return nullptr;
    }
    machine_ = std::move(*made);
    return machine_.get();
  }

  void recompile(void* slot) {
    HotVersion version = HotVersion::Whole;
    std::shared_ptr<HotFunction> function = take(slot, version);
    if (function == nullptr) return;
    const TieredFunction& names = function->names;
    std::shared_ptr<TieredPart> part = function->part;
    llvm::orc::ResourceTrackerSP tracker;
    {
      std::lock_guard hold(mutex_);
      tracker = part->tracker;
    }
    if (tracker == nullptr) return;

    // The version a run before made, from the compiled-code cache: it is
    // made from the same bitcode by the same rule. Its entries are those
    // its object defines (the lookups below pass over the others).
    CodeCache* cache = cache_;
    std::optional<CodeCacheKey> key;
    if (cache != nullptr) {
      key = cache->hotVersionKeyOf(part->bitcode, names.name, version == HotVersion::Entries ? "entries" : "whole");
    }
    std::unique_ptr<llvm::MemoryBuffer> object = key ? storedHotVersion(*cache, *key, names.name) : nullptr;
    std::vector<bool> entriesMade(version == HotVersion::Entries ? names.entryHeads.size() : 0, true);
    if (object == nullptr) {
      // Only a version not kept needs the thread's target machine.
      llvm::TargetMachine* target = machine();
      if (target == nullptr) return;
      object = compileHotVersion(*part, names, version, *target, entriesMade, slot);
      if (object == nullptr) return;
      if (key) cache->store().save(*key, encodeCodeCacheObjects({object->getBuffer()}));
    }
    if (ending()) return;  // kept for the next run; this one is over
    std::lock_guard linking(Tiering::removalLock());
    if (tracker->isDefunct()) return;
    if (llvm::Error error = jit_->addObjectFile(tracker, std::move(object))) {
      logPrintf(kLogVerbose, "tiering '%s': %s", names.name.c_str(), llvm::toString(std::move(error)).c_str());
      return;
    }
    void* whole = nullptr;
    if (version == HotVersion::Whole) {
      auto hot = jit_->lookup(*part->dylib, hotVersionName(names.name));
      if (!hot) {
        logPrintf(kLogVerbose, "tiering '%s': %s", names.name.c_str(), llvm::toString(hot.takeError()).c_str());
        return;
      }
      whole = hot->toPtr<void*>();
    }
    std::vector<std::pair<uint64_t, uint64_t>> entries;  // slot, entry
    for (size_t k = 0; k < entriesMade.size() && k < names.entrySlots.size(); ++k) {
      if (!entriesMade[k]) continue;
      auto entry = jit_->lookup(*part->dylib, hotEntryName(names.name, k));
      auto entrySlot = jit_->lookup(*part->dylib, names.entrySlots[k]);
      if (entry && entrySlot) {
        entries.emplace_back(entrySlot->getValue(), entry->getValue());
        continue;
      }
      if (!entry) llvm::consumeError(entry.takeError());
      if (!entrySlot) llvm::consumeError(entrySlot.takeError());
    }

    std::lock_guard hold(mutex_);
    auto known = bySlot_.find(slot);
    if (known == bySlot_.end() || known->second != function) return;
    for (auto [entrySlot, entry] : entries) {
      atomicAt(entrySlot)->store(reinterpret_cast<void*>(static_cast<uintptr_t>(entry)), std::memory_order_release);
    }
    if (whole == nullptr) {
      // The running loops are served; later calls get the whole version next.
      reported_.push_back(slot);
      return;
    }
    static_cast<std::atomic<void*>*>(slot)->store(whole, std::memory_order_release);
    ++swapped_;
  }

  static std::unique_ptr<llvm::MemoryBuffer> storedHotVersion(CodeCache& cache, const CodeCacheKey& key,
                                                               const std::string& name) {
    std::shared_ptr<const CodeCacheBody> stored = cache.store().load(key);
    if (!stored) return nullptr;
    auto objects = decodeCodeCacheObjects(stored->bytes());
    if (!objects || objects->size() != 1) return nullptr;
    return codeCacheBuffer(std::move(stored), objects->front(), name);
  }

  // Null when no version could be made (logged).
  std::unique_ptr<llvm::MemoryBuffer> compileHotVersion(const TieredPart& part, const TieredFunction& names,
                                                        HotVersion version, llvm::TargetMachine& target,
                                                        std::vector<bool>& entriesMade, void* slot) {
    // A context of this thread's own: the window thread keeps building in the JIT's.
    llvm::LLVMContext context;
    auto module = llvm::parseBitcodeFile(
        llvm::MemoryBufferRef(llvm::StringRef(part.bitcode.data(), part.bitcode.size()), names.name), context);
    if (!module) {
      logPrintf(kLogVerbose, "tiering '%s': %s", names.name.c_str(), llvm::toString(module.takeError()).c_str());
      return nullptr;
    }
    if (!makeHotVersion(**module, names, version, entriesMade)) {
      // Without entries the whole version still comes.
      if (version == HotVersion::Entries) requeue(slot);
      logPrintf(kLogVerbose, "tiering '%s': no optimised version", names.name.c_str());
      return nullptr;
    }
    OptimizationPipelines::optimizeHot(**module, &target);
    llvm::orc::SimpleCompiler compile(target);
    auto object = compile(**module);
    if (!object) {
      logPrintf(kLogVerbose, "tiering '%s': %s", names.name.c_str(), llvm::toString(object.takeError()).c_str());
      return nullptr;
    }
    return std::move(*object);
  }

  bool ending() {
    std::lock_guard hold(mutex_);
    return ending_;
  }

  void requeue(void* slot) {
    std::lock_guard hold(mutex_);
    reported_.push_back(slot);
  }

  llvm::orc::LLJIT* jit_ = nullptr;
  CodeCache* cache_ = nullptr;  // null without a cache
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<HotFunction>> unplaced_;
  std::unordered_map<void*, std::shared_ptr<HotFunction>> bySlot_;
  std::deque<void*> reported_;
  bool started_ = false;
  bool stopping_ = false;
  bool busy_ = false;
  bool ending_ = false;  // the process is ending: versions are kept, not linked
  platform::ThreadHandle thread_ = 0;
  std::unique_ptr<llvm::TargetMachine> machine_;  // this thread's own
  std::atomic<size_t> swapped_{0};
};

TierRegistry& registry() {
  static TierRegistry* made = new TierRegistry;  // lives to the end of the process
  return *made;
}

void TierRegistry::registryStop() { registry().stop(); }

extern "C" void quarixTierReport(void* slot) { registry().report(slot); }

}  // namespace

TieringMode Tiering::mode() { return fastSelection ? settings().mode : TieringMode::Off; }
uint64_t Tiering::threshold() { return settings().threshold; }

void Tiering::install(llvm::orc::LLJIT& jit, CodeCache* cache, bool fast) {
  fastSelection = fast;
  registry().install(jit, cache);
}

void Tiering::defineReportSymbol(llvm::orc::LLJIT& jit, llvm::orc::JITDylib& dylib) {
  llvm::orc::SymbolMap symbols;
  symbols[jit.mangleAndIntern(kHotFunctionSymbol)] = {
      llvm::orc::ExecutorAddr::fromPtr(&quarixTierReport),
      llvm::JITSymbolFlags::Exported | llvm::JITSymbolFlags::Absolute};
  if (llvm::Error error = dylib.define(llvm::orc::absoluteSymbols(std::move(symbols)))) {
    logPrintf(kLogWarning, "tiering: %s", llvm::toString(std::move(error)).c_str());
  }
}

void Tiering::addPart(std::string_view bitcode, std::shared_ptr<const void> keeper, llvm::orc::JITDylib& dylib,
                      llvm::orc::ResourceTrackerSP tracker, std::vector<TieredFunction> functions) {
  auto part = std::make_shared<TieredPart>();
  part->bitcode = bitcode;
  part->keeper = std::move(keeper);
  part->dylib = &dylib;
  part->key = tracker->getKeyUnsafe();
  part->tracker = std::move(tracker);
  registry().addPart(std::move(part), std::move(functions));
}

std::mutex& Tiering::removalLock() {
  static std::mutex* lock = new std::mutex;  // lives to the end of the process
  return *lock;
}

void Tiering::waitUntilIdle() { registry().waitUntilIdle(); }
void Tiering::finishForExit(std::chrono::milliseconds bound) { registry().finishForExit(bound); }
size_t Tiering::swappedCount() { return registry().swapped(); }

}  // namespace quarix
