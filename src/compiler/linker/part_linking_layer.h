#pragma once
// The JIT's object linker: it links the relocatable objects of compiled
// parts (cold, or read from the compiled-code cache) itself, reading them
// with ElfRelocatable and laying them out with ObjectImage, in memory from
// a GcRootingMemoryManager of each link's own (its writable data are
// collector roots; its pages lie in the JIT's code span). The memory stays
// until the part's resource tracker (or its dylib) is removed.
//
// The objects a part was compiled in (see split_compile_layer.h) are linked
// together: what they refer to in each other is found among them. A part's
// symbols are resolved before what its objects refer to outside is looked
// up (at the resolved state), so that parts which refer to each other link
// in any order. Their call frames are made known to the unwinder, so that
// exceptions pass through their code. A symbol the objects define but the
// responsibility does not claim stays internal to them; a weak definition
// the responsibility does not claim is looked up outside.
//
// Objects that use what this linker does not support are handed to LLVM's
// linker, which serves them with the same kind of memory.

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include <llvm/ADT/DenseMap.h>
#include <llvm/ExecutionEngine/Orc/Core.h>
#include <llvm/ExecutionEngine/Orc/Layer.h>
#include <llvm/ExecutionEngine/Orc/RTDyldObjectLinkingLayer.h>

#include "compiler/linker/elf_relocatable.h"
#include "compiler/linker/gc_memory_manager.h"

namespace quarix {

class PartLinkingLayer : public llvm::orc::ObjectLayer, private llvm::orc::ResourceManager {
public:
  explicit PartLinkingLayer(llvm::orc::ExecutionSession& session);
  ~PartLinkingLayer() override;

  void emit(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
            std::unique_ptr<llvm::MemoryBuffer> object) override;
  // Links the objects one part was compiled in as one: what one of them
  // refers to that another defines is taken from that object, not looked
  // up, and a symbol they define that the responsibility does not claim
  // stays internal to them.
  void emitObjects(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
                   std::vector<std::unique_ptr<llvm::MemoryBuffer>> objects);

  // Objects linked here and objects handed to LLVM's linker, for the tests.
  size_t linkedCount() const { return linked_.load(); }
  size_t handedOnCount() const { return handedOn_.load(); }

private:
  struct Link;
  void finish(const std::shared_ptr<Link>& link, llvm::Expected<llvm::orc::SymbolMap> found);
  // To LLVM's linker, one object at a time.
  void handOn(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
              std::vector<std::unique_ptr<llvm::MemoryBuffer>> buffers, const std::vector<ElfRelocatable>& objects);

  llvm::Error handleRemoveResources(llvm::orc::JITDylib& dylib, llvm::orc::ResourceKey key) override;
  void handleTransferResources(llvm::orc::JITDylib& dylib, llvm::orc::ResourceKey to,
                               llvm::orc::ResourceKey from) override;

  llvm::orc::RTDyldObjectLinkingLayer fallback_;
  // Guarded by the session's lock.
  llvm::DenseMap<llvm::orc::ResourceKey, std::vector<std::unique_ptr<GcRootingMemoryManager>>> memory_;
  std::atomic<size_t> linked_{0};
  std::atomic<size_t> handedOn_{0};
};

}  // namespace quarix
