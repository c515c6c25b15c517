#pragma once
// The JIT's object linker: it links the relocatable objects of compiled
// parts (cold, or read from the compiled-code cache) itself, reading them
// with ElfRelocatable and laying them out with ObjectImage, in memory from
// a GcRootingMemoryManager of each object's own (its writable data are
// collector roots; its pages lie in the JIT's code span). The memory stays
// until the object's resource tracker (or its dylib) is removed.
//
// An object's symbols are resolved before what it refers to is looked up
// (at the resolved state), so that the chunks of one part, which refer to
// each other, link in any order. Its call frames are made known to the
// unwinder, so that exceptions pass through its code. A symbol the object
// defines but the responsibility does not claim stays internal to the
// object; a weak definition the responsibility does not claim is looked up
// outside.
//
// An object that uses what this linker does not support is handed to
// LLVM's linker, which serves it with the same kind of memory.

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include <llvm/ADT/DenseMap.h>
#include <llvm/ExecutionEngine/Orc/Core.h>
#include <llvm/ExecutionEngine/Orc/Layer.h>
#include <llvm/ExecutionEngine/Orc/RTDyldObjectLinkingLayer.h>

#include "compiler/types/gc_memory_manager.h"

namespace quarix {

class PartLinkingLayer : public llvm::orc::ObjectLayer, private llvm::orc::ResourceManager {
public:
  explicit PartLinkingLayer(llvm::orc::ExecutionSession& session);
  ~PartLinkingLayer() override;

  void emit(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
            std::unique_ptr<llvm::MemoryBuffer> object) override;

  // Objects linked here and objects handed to LLVM's linker, for the tests.
  size_t linkedCount() const { return linked_.load(); }
  size_t handedOnCount() const { return handedOn_.load(); }

private:
  struct Link;
  void finish(const std::shared_ptr<Link>& link, llvm::Expected<llvm::orc::SymbolMap> found);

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
