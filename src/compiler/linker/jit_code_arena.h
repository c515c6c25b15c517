#pragma once
// Every page of compiled code and data comes from one reserved span of
// address space, well under 2 GB long. Code compiled with fast selection
// uses the small code model and position-independent code (see
// PartCompiler): its calls and data references to other parts are 32-bit
// offsets, which only hold when all parts lie near each other, while the
// host's functions and data, however far away, are reached through the
// linker's stubs and offset table. Without the span, the kernel may place a
// part's pages more than 2 GB from another's once the heap grows between
// them, and an offset that does not fit would be truncated silently. Code
// of the large model reaches everything by full addresses and links beside
// it.

#include <cstddef>
#include <map>
#include <mutex>
#include <system_error>

#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/ExecutionEngine/SectionMemoryManager.h>

namespace quarix {

class JitCodeArena : public llvm::SectionMemoryManager::MemoryMapper {
public:
  // The process span, reserved on first use; never released.
  static JitCodeArena& instance();

  // An arena over its own reservation of `bytes` (rounded to pages), for
  // tests; `reserved()` is 0 when the reservation failed.
  explicit JitCodeArena(size_t bytes);
  ~JitCodeArena() override;
  JitCodeArena(const JitCodeArena&) = delete;
  JitCodeArena& operator=(const JitCodeArena&) = delete;

  llvm::sys::MemoryBlock allocateMappedMemory(llvm::SectionMemoryManager::AllocationPurpose purpose, size_t bytes,
                                              const llvm::sys::MemoryBlock* near, unsigned flags,
                                              std::error_code& error) override;
  std::error_code protectMappedMemory(const llvm::sys::MemoryBlock& block, unsigned flags) override;
  std::error_code releaseMappedMemory(llvm::sys::MemoryBlock& block) override;

  const char* base() const { return base_; }
  size_t reserved() const { return reserved_; }
  // Bytes handed out and not yet released.
  size_t inUse() const;

  // Sets `builder` to the small code model and position-independent code,
  // which rely on the span.
  static void useSmallPositionIndependentCode(llvm::orc::JITTargetMachineBuilder& builder);
  // The word naming that choice in the compiled-code cache's machine text.
  static const char* codeModelWord();

private:
  char* base_ = nullptr;
  size_t reserved_ = 0;
  size_t pageSize_ = 4096;
  size_t used_ = 0;  // the untouched rest starts here
  size_t inUse_ = 0;
  std::map<size_t, size_t> free_;  // offset -> length, released runs below used_
  mutable std::mutex mutex_;
};

}  // namespace quarix
