#pragma once
// The layer that makes a part's machine code: a part the code cache holds
// is linked from its stored objects, whatever its IR holds; any other is
// optimised (pass_pipelines.h) and compiled. A big part (see chunkCountFor)
// is compiled in chunks, and optimised in them too when its optimisation
// works within each function (else whole, first): the chunks
// are cut at function boundaries, each is compiled into an object file of
// its own, one on the asking thread and the others on the compile workers
// (compile_workers.h), each worker from its own copy of the part read from
// bitcode into a context of its own; the objects are then linked together
// (part_linking_layer.h) and stored as one entry of the cache. Every other part goes on to the compile layer
// whole.
//
// Local symbols of a part compiled in chunks become hidden external ones,
// so that one chunk can refer to another's: each gets a name of its own in
// the whole dylib (from the part's cache key, so that stored objects keep
// names no other part makes; from a count in the process otherwise).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <llvm/ExecutionEngine/Orc/Core.h>
#include <llvm/ExecutionEngine/Orc/Layer.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/MemoryBuffer.h>

#include "compiler/linker/part_linking_layer.h"
#include "compiler/tiers/pass_pipelines.h"

namespace quarix {

class CodeCache;
class PartCompiler;

class SplitCompileLayer : public llvm::orc::IRLayer {
public:
  // `compile` takes the parts (optimised) not split or stored, `objects` links the
  // chunks' objects; `cache` may be null.
  SplitCompileLayer(llvm::orc::ExecutionSession& session, llvm::orc::IRLayer& compile, PartLinkingLayer& objects,
                    PartCompiler& compiler, CodeCache* cache);

  void emit(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
            llvm::orc::ThreadSafeModule part) override;

  // How many chunks the part is compiled in: 1 (whole) unless it is big
  // enough to gain from more and the process has workers.
  static unsigned chunkCountFor(const llvm::Module& part);

  // For the unit tests only: with a count, every part of two functions or
  // more is compiled in that many chunks (fewer when it has fewer
  // functions), with or without workers (their jobs then run on the asking
  // thread); 0 goes back to the size rule. `failing`, when set, is a
  // chunk whose compile fails.
  static void setChunkCountForTests(unsigned count, std::optional<unsigned> failing = std::nullopt);

private:
  // Compiles the part in `chunks` chunks, each optimised first with `plan`
  // when there is one; the objects, or empty (logged) when a chunk failed.
  std::vector<std::unique_ptr<llvm::MemoryBuffer>> compileInChunks(llvm::Module& part, unsigned chunks,
                                                                   const std::optional<PartOptimisation>& plan);

  llvm::orc::IRLayer& compile_;
  PartLinkingLayer& objects_;
  PartCompiler& compiler_;
  CodeCache* cache_;
};

}  // namespace quarix
