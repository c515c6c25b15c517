// Layer: the program entries of the compiled-code cache. A script compiled
// from source is kept as the bitcode its front end made, with the files its
// includes read; a later start with the same script and the same included
// bytes takes that bitcode instead of parsing again.
#include <llvm/ADT/SmallVector.h>
#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/raw_ostream.h>

#include "compiler/cache/code_cache.h"
#include "compiler/cache/own_bitcode.h"
#include "host/quarix_layer.h"
#include "support/huge_page_heap.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

constexpr size_t kHeapAheadPerEntryByte = 6;

bool readsAsBefore(const IncludedFileRecord& include) {
  FileCachePointer file = getOrCreateFileEntry(utf8StringToWide(include.name));
  if (!file->load()) return false;
  const char* bytes = reinterpret_cast<const char*>(file->data());
  return contentDigestOf(std::string_view(bytes != nullptr ? bytes : "", file->size())) == include.digest;
}

}  // namespace

std::optional<ProgramEntry> Layer::findCachedProgram(CodeCache& cache, const CodeCacheKey& key,
                                                     std::shared_ptr<const CodeCacheBody>& body) {
  body = cache.store().load(key);
  if (!body) return std::nullopt;
  std::optional<ProgramEntry> entry = decodeProgramEntry(body->bytes());
  if (!entry) return std::nullopt;
  for (const IncludedFileRecord& include : entry->includes) {
    if (!readsAsBefore(include)) return std::nullopt;
  }
  return entry;
}

int Layer::adoptCachedProgram(std::shared_ptr<const CodeCacheBody> body, std::string_view bitcode) {
  // Building the program from its entry (its module's globals, the type
  // descriptors, the JIT's tables, the stored code placed) takes about seven
  // times the entry's size of new heap at once, with collection paused: the
  // heap grows by six times ahead, on huge pages, instead of in steps of
  // small ones (10,000 lines: 3,150 -> 2,200 page faults).
  growHeapAhead(kHeapAheadPerEntryByte * body->bytes().size());
  // Read lazily: a function's body is read only when a part holding it is
  // built, and a start whose parts all come from the cache builds none.
  // The module keeps the entry's bytes.
  auto parsed = llvm::getOwningLazyBitcodeModule(codeCacheBuffer(std::move(body), bitcode), context());
  if (!parsed) {
    // The store's digest matched, so another build wrote it under our key:
    // the source is compiled instead and the entry replaced.
    llvm::consumeError(parsed.takeError());
    return -1;
  }
  // The file's named types would take the names the layer's own types get
  // when a program is compiled from source, and code made later (evaluations,
  // keyed by their bitcode) would name its types otherwise. What the program's
  // code does never depends on a type's name. (The named types are the
  // records', which globals use: they are found without reading any code.)
  for (llvm::StructType* type : (*parsed)->getIdentifiedStructTypes()) type->setName("");
  adoptModule(std::move(*parsed));
  return 0;
}

void Layer::storeCachedProgram(CodeCache& cache, const CodeCacheKey& key,
                               const std::vector<IncludedFileRecord>& includes) {
  // The records go in the entry's own form, out of the bitcode: read as
  // bitcode, each of their fields would be an LLVM constant to make. The
  // JIT drops them from the module anyway.
  ProgramEntry entry;
  entry.records = takeStoredRecords(*module);
  llvm::SmallVector<char, 0> bitcode;
  {
    llvm::raw_svector_ostream stream(bitcode);
    markStrippedMetadata(*module, true);
    writeOwnBitcode(*module, stream);
    markStrippedMetadata(*module, false);
  }
  entry.includes = includes;
  entry.bitcode = std::string_view(bitcode.data(), bitcode.size());
  cache.store().save(key, encodeProgramEntry(entry));
}

}  // namespace quarix
