#include "compiler/tiers/split_compile_layer.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <string_view>

#include <llvm/ADT/SmallVector.h>
#include <llvm/ADT/StringSet.h>
#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/ExecutionEngine/Orc/CompileUtils.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/Support/raw_ostream.h>

#include "compiler/cache/code_cache.h"
#include "compiler/cache/own_bitcode.h"
#include "compiler/tiers/compile_workers.h"
#include "compiler/linker/elf_relocatable.h"
#include "compiler/linker/failed_part.h"
#include "compiler/tiers/lazy_module_unit.h"
#include "compiler/tiers/part_compiler.h"
#include "compiler/tiers/pass_pipelines.h"
#include "support/log.h"
#include "support/system_heap_threads.h"

namespace quarix {
namespace {

// Chosen on the generated 10,000-line program, whose two big parts (about
// 17,000 and 33,000 instructions) gain from as many chunks as there are
// threads (eight on 15 cores; other counts were not measured). Writing the
// part's bitcode for the workers cost the asking thread about a tenth of
// what compiling it whole would, so a part must be well above a chunk's
// size to gain. The bench workloads' parts stay whole.
constexpr size_t kLeastInstructionsToSplit = 4000;
constexpr size_t kInstructionsPerChunk = 1500;
constexpr size_t kLeastFunctionsToSplit = 8;

std::atomic<unsigned> chunkCountForTests{0};
std::atomic<int> failingChunkForTests{-1};
std::atomic<unsigned> splitCount{0};

// The functions a chunk defines, by name.
using ChunkNames = std::vector<std::string>;

bool splittable(const llvm::Module& part) {
  // An alias or an indirect function would have to go with what it names;
  // no part makes them, so such a part is compiled whole.
  return part.alias_empty() && part.ifunc_empty();
}

bool definesSymbol(const llvm::Function& function) {
  return !function.isDeclaration() && !function.hasAvailableExternallyLinkage();
}

// Largest first, each to the chunk with the fewest instructions so far.
std::vector<ChunkNames> functionsByChunk(const llvm::Module& part, unsigned chunks) {
  std::vector<std::pair<size_t, const llvm::Function*>> sized;
  for (const llvm::Function& function : part) {
    if (definesSymbol(function)) sized.emplace_back(function.getInstructionCount(), &function);
  }
  std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<ChunkNames> names(chunks);
  std::vector<size_t> load(chunks, 0);
  // The first chunk is compiled by the asking thread after it has written
  // the part's bitcode for the others (about as long as compiling half a
  // chunk, measured): it starts with that much less to do.
  size_t total = 0;
  for (const auto& [size, function] : sized) total += size + 1;
  load[0] = total / (2 * chunks);
  for (const auto& [size, function] : sized) {
    const size_t least = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[least] += size + 1;
    names[least].push_back(function->getName().str());
  }
  return names;
}

// Leaves the part with only the chunk's functions defined (and, when
// `keepVariables`, the part's variables): everything else becomes a
// declaration of the symbol another chunk defines.
void keepOnly(llvm::Module& part, const ChunkNames& names, bool keepVariables) {
  llvm::StringSet<> kept;
  for (const std::string& name : names) kept.insert(name);
  for (llvm::Function& function : part) {
    if (function.isDeclaration() || kept.contains(function.getName())) continue;
    function.deleteBody();
    function.setComdat(nullptr);
  }
  if (keepVariables) return;
  std::vector<llvm::GlobalVariable*> dropped;
  for (llvm::GlobalVariable& variable : part.globals()) {
    if (variable.isDeclaration()) continue;
    if (variable.hasAppendingLinkage()) {
      dropped.push_back(&variable);
      continue;
    }
    variable.setComdat(nullptr);
    // A constant keeps its value here (defined by the first chunk), so
    // that loads of it fold as they would in the whole part.
    if (variable.isConstant()) {
      variable.setLinkage(llvm::GlobalValue::AvailableExternallyLinkage);
      continue;
    }
    variable.setInitializer(nullptr);
    variable.setLinkage(llvm::GlobalValue::ExternalLinkage);
  }
  for (llvm::GlobalVariable* variable : dropped) variable->eraseFromParent();
}

// A chunk still declares every function and variable of its part, and a
// declaration with hidden visibility gets a symbol in the object even when
// nothing refers to it: the linker would then look up thousands of names
// no code uses, at every start that links the stored objects.
void dropUnusedDeclarations(llvm::Module& chunk) {
  std::vector<llvm::GlobalValue*> unused;
  for (llvm::Function& function : chunk) {
    if (function.isDeclaration() && function.use_empty()) unused.push_back(&function);
  }
  for (llvm::GlobalVariable& variable : chunk.globals()) {
    if (variable.isDeclaration() && variable.use_empty()) unused.push_back(&variable);
  }
  for (llvm::GlobalValue* value : unused) value->eraseFromParent();
}

struct ChunkResult {
  std::unique_ptr<llvm::MemoryBuffer> object;
  std::string error;  // empty when compiled
};

// One chunk on a worker: the part read from its bitcode into a context of
// this thread's own, only the chunk's bodies read at all.
ChunkResult compileChunkApart(std::shared_ptr<const std::string> bitcode, const std::string& name,
                              const ChunkNames& names, const llvm::orc::JITTargetMachineBuilder& builder, bool fast,
                              const std::optional<PartOptimisation>& plan) {
  ChunkResult result;
  llvm::LLVMContext context;
  auto module = llvm::getLazyBitcodeModule(llvm::MemoryBufferRef(*bitcode, name), context);
  if (!module) {
    result.error = llvm::toString(module.takeError());
    return result;
  }
  keepOnly(**module, names, false);
  if (llvm::Error error = (*module)->materializeAll()) {
    result.error = llvm::toString(std::move(error));
    return result;
  }
  auto machine = CompileWorkers::threadMachine(builder, fast);
  if (!machine) {
    result.error = llvm::toString(machine.takeError());
    return result;
  }
  if (plan) OptimizationPipelines::optimizeChunk(**module, *plan, *machine);
  dropUnusedDeclarations(**module);
  llvm::orc::SimpleCompiler compile(**machine);
  auto object = compile(**module);
  if (!object) {
    result.error = llvm::toString(object.takeError());
    return result;
  }
  result.object = std::move(*object);
  return result;
}

// The prefix of the part's promoted local names: from its cache key when it
// has one, since its objects may be linked by another process beside parts
// compiled there.
std::string localPrefixOf(const llvm::Module& part) {
  if (std::optional<CodeCacheKey> key = CodeCache::markedKeyOf(part)) {
    return "quarix.split." + codeCacheKeyText(*key).substr(0, 32);
  }
  return "quarix.split.n" + std::to_string(++splitCount);
}

}  // namespace

SplitCompileLayer::SplitCompileLayer(llvm::orc::ExecutionSession& session, llvm::orc::IRLayer& compile,
                                     PartLinkingLayer& objects, PartCompiler& compiler, CodeCache* cache)
    : IRLayer(session, compile.getManglingOptions()),
      compile_(compile),
      objects_(objects),
      compiler_(compiler),
      cache_(cache) {}

void SplitCompileLayer::setChunkCountForTests(unsigned count, std::optional<unsigned> failing) {
  chunkCountForTests = count;
  failingChunkForTests = failing ? static_cast<int>(*failing) : -1;
}

unsigned SplitCompileLayer::chunkCountFor(const llvm::Module& part) {
  if (!splittable(part)) return 1;
  size_t functions = 0;
  size_t instructions = 0;
  for (const llvm::Function& function : part) {
    if (!definesSymbol(function)) continue;
    ++functions;
    instructions += function.getInstructionCount();
  }
  if (const unsigned forced = chunkCountForTests; forced != 0) {
    return static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>(forced, functions)));
  }
  if (functions < kLeastFunctionsToSplit || instructions < kLeastInstructionsToSplit) return 1;
  const size_t most = CompileWorkers::count() + 1;
  if (most <= 1) return 1;
  return static_cast<unsigned>(std::min({most, instructions / kInstructionsPerChunk, functions}));
}

void SplitCompileLayer::emit(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
                             llvm::orc::ThreadSafeModule part) {
  std::shared_ptr<const CodeCacheBody> stored;
  std::vector<std::unique_ptr<llvm::MemoryBuffer>> objects;
  bool whole = false;
  std::string name;
  part.withModuleDo([&](llvm::Module& module) {
    name = module.getModuleIdentifier();
    if (CodeCache::beforeOptimisation(cache_, module)) stored = cache_->takeStoredObjects(module);
    if (stored) return;
    PartOptimisation plan = OptimizationPipelines::planFor(module, false);
    const unsigned chunks = chunkCountFor(module);
    if (chunks <= 1) {
      OptimizationPipelines::optimizeAs(module, plan);
      whole = true;
      return;
    }
    // Optimised in chunks where that changes nothing, else whole first.
    std::optional<PartOptimisation> perChunk;
    if (plan.functionLocal()) {
      OptimizationPipelines::prepareChunks(module, plan);
      perChunk = plan;
    } else {
      OptimizationPipelines::optimizeAs(module, plan);
    }
    objects = compileInChunks(module, chunks, perChunk);
    if (objects.empty() || cache_ == nullptr) return;
    std::vector<std::string_view> bytes;
    for (const auto& object : objects) bytes.emplace_back(object->getBufferStart(), object->getBufferSize());
    cache_->storeObjects(module, bytes);
  });
  if (whole) {
    compile_.emit(std::move(responsibility), std::move(part));
    return;
  }
  if (stored) {
    // Read from the entry the cache checked: its body lists the objects.
    auto list = decodeCodeCacheObjects(stored->bytes());
    if (!list) {
      failPart(*responsibility, "part '" + name + "': its stored code reads as no objects");
      return;
    }
    // Linked from the entry's body they share instead of from copies (the
    // linker reads their fields byte by byte; a copy touched as many fresh
    // pages as the objects have at every warm start).
    SystemHeapScope bytesOnly;
    for (std::string_view object : *list) objects.push_back(codeCacheBuffer(stored, object, name));
  }
  if (objects.empty()) {
    responsibility->getExecutionSession().reportError(
        llvm::createStringError(llvm::inconvertibleErrorCode(), "part '%s' not compiled", name.c_str()));
    responsibility->failMaterialization();
    return;
  }
  objects_.emitObjects(std::move(responsibility), std::move(objects));
}

std::vector<std::unique_ptr<llvm::MemoryBuffer>> SplitCompileLayer::compileInChunks(
    llvm::Module& part, unsigned chunks, const std::optional<PartOptimisation>& plan) {
  const bool fast = compiler_.wantsFastMachine(part);
  promoteLocalSymbols(part, localPrefixOf(part));
  const std::vector<ChunkNames> names = functionsByChunk(part, chunks);
  const std::string name = part.getModuleIdentifier();

  auto bitcode = std::make_shared<std::string>();
  {
    llvm::raw_string_ostream out(*bitcode);
    writeOwnBitcode(part, out);
  }
  const llvm::orc::JITTargetMachineBuilder builder = compiler_.machineBuilder(fast);
  const int failing = failingChunkForTests;
  CompileWorkers* workers = CompileWorkers::shared();
  std::vector<std::future<ChunkResult>> apart;
  for (unsigned chunk = 1; chunk < chunks; ++chunk) {
    auto job = std::make_shared<std::packaged_task<ChunkResult()>>(
        [bitcode, name, &names, &builder, fast, chunk, failing, &plan] {
          if (static_cast<int>(chunk) == failing) return ChunkResult{nullptr, "compile failed (as the test asked)"};
          return compileChunkApart(bitcode, name, names[chunk], builder, fast, plan);
        });
    apart.push_back(job->get_future());
    if (workers != nullptr) {
      workers->submit([job] { (*job)(); });
    } else {
      (*job)();
    }
  }

  // The first chunk here, in the part itself: it keeps the variables.
  ChunkResult first;
  keepOnly(part, names[0], true);
  if (plan) OptimizationPipelines::optimizeAs(part, *plan);
  dropUnusedDeclarations(part);
  if (failing == 0) {
    first.error = "compile failed (as the test asked)";
  } else if (auto object = compiler_.compileWith(part, fast)) {
    first.object = std::move(*object);
  } else {
    first.error = llvm::toString(object.takeError());
  }

  std::vector<ChunkResult> results;
  results.push_back(std::move(first));
  // Every job is waited for: they read `names`, `builder` and `plan`.
  for (auto& result : apart) results.push_back(result.get());
  std::vector<std::unique_ptr<llvm::MemoryBuffer>> objects;
  bool failed = false;
  for (unsigned chunk = 0; chunk < chunks; ++chunk) {
    if (!results[chunk].error.empty()) {
      logPrintf(kLogError, "JIT: part '%s', chunk %u of %u: %s", name.c_str(), chunk + 1, chunks,
                results[chunk].error.c_str());
      failed = true;
      continue;
    }
    objects.push_back(std::move(results[chunk].object));
  }
  if (failed) objects.clear();
  return objects;
}

}  // namespace quarix
