#pragma once
// The compiled-code cache between the JIT's optimisation and its machine
// code: before a part is optimised, its unoptimised bitcode (or, for a part
// marked as made from another by a fixed rule, what it was made from; see
// code_cache_marks.h) is hashed with what else decides its machine code
// (the engine build, the target and its CPU features, the selection
// options); when the store holds machine code
// for that key, optimisation and code generation are skipped and the stored
// object file is linked instead. Otherwise the part is compiled as usual and
// its object file stored under the key.
//
// The same store keeps whole programs (see program_cache_entry.h), keyed by
// programKeyOf. The parts of such a program are marked with their identity
// (code_cache_marks.h) and keyed by it, without writing their bitcode.
//
// Cached code is only right if everything the part refers to is named in
// its bitcode: host addresses reach a part as absolute symbols bound by
// name in the layer's dylib, never as numbers. Units that embed this
// process's addresses (the call stubs of the invoke paths) are marked and
// never cached.

#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <llvm/ExecutionEngine/Orc/IRCompileLayer.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/MemoryBuffer.h>

#include "compiler/cache/code_cache_entry.h"
#include "compiler/cache/code_cache_store.h"

namespace quarix {

class CodeCache {
public:
  // A cache in `folder` for code made for `machine` (a text that names the
  // target, its CPU and features and the code options); null when the
  // folder cannot be used (logged).
  static std::unique_ptr<CodeCache> open(const std::string& folder, const std::string& machine);

  // Called on each part before its optimisation (the cache may be null):
  // true when its machine code was found, so the part is compiled from the
  // store and must not be optimised. A part is marked with its key either
  // way, so that `compiler()` stores what is compiled for it.
  static bool beforeOptimisation(CodeCache* cache, llvm::Module& part);

  // Wraps the JIT's compiler: what `inner` compiles for a part marked with
  // its key is stored. Parts found in the store never reach it: they are
  // linked from their stored objects (see split_compile_layer.h).
  std::unique_ptr<llvm::orc::IRCompileLayer::IRCompiler> compiler(
      std::unique_ptr<llvm::orc::IRCompileLayer::IRCompiler> inner);

  // For a part beforeOptimisation found: its stored objects, taken (the
  // entry's body, a list that reads as decodeCodeCacheObjects says).
  // Null for any other part.
  std::shared_ptr<const CodeCacheBody> takeStoredObjects(const llvm::Module& part);
  // Stores what was compiled for a part marked with its key (no-op for a
  // part without one).
  void storeObjects(const llvm::Module& part, const std::vector<std::string_view>& objects);
  // The key beforeOptimisation marked the part with, if any.
  static std::optional<CodeCacheKey> markedKeyOf(const llvm::Module& part);

  // The key of a part's unoptimised code for this engine and machine.
  CodeCacheKey keyOf(const llvm::Module& part) const;

  // The key of a program entry (see program_cache.h): the script's stream
  // name and bytes, for this engine, machine and entry format.
  CodeCacheKey programKeyOf(std::string_view streamName, std::string_view source) const;

  // The key of the optimised version of one function of a tiered part:
  // what tiering makes it from (the part's bitcode from before its cheap
  // version, the function, which version), for this engine and machine.
  CodeCacheKey hotVersionKeyOf(std::string_view partBitcode, std::string_view function,
                               std::string_view version) const;

  // The store, shared with the program entries.
  CodeCacheStore& store() { return *store_; }

private:
  class Compiler;
  CodeCache(std::unique_ptr<CodeCacheStore> store, std::string salt);

  std::shared_ptr<const CodeCacheBody> takeFound(const CodeCacheKey& key);
  CodeCacheKey keyOfFields(std::initializer_list<std::string_view> fields) const;

  std::unique_ptr<CodeCacheStore> store_;
  std::string salt_;  // the engine build and machine, hashed before each part
  std::mutex busy_;
  std::map<CodeCacheKey, std::shared_ptr<const CodeCacheBody>> found_;  // read, not yet linked
};

// A buffer of `bytes`, which lie in `body`, named `name`: it keeps the body
// mapped for as long as it lives, so the stored objects and a program
// entry's bitcode are read where they lie instead of from copies.
std::unique_ptr<llvm::MemoryBuffer> codeCacheBuffer(std::shared_ptr<const CodeCacheBody> body, std::string_view bytes,
                                                    std::string name = "");

// The text that names the running engine's build: the ELF build id of the
// program, else its file's identity and time.
std::string engineBuildText();

}  // namespace quarix
