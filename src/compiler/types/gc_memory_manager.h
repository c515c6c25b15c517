#pragma once
// JIT memory manager that makes the collector scan the writable data of
// compiled code: module globals may hold the only reference to a collected
// record, so every writable data section is a root while it exists.

#include <cstdint>
#include <utility>
#include <vector>

#include <llvm/ExecutionEngine/SectionMemoryManager.h>

namespace quarix {

class GcRootingMemoryManager : public llvm::SectionMemoryManager {
public:
  GcRootingMemoryManager() = default;
  ~GcRootingMemoryManager() override;

  uint8_t* allocateDataSection(uintptr_t size, unsigned alignment, unsigned sectionId,
                               llvm::StringRef sectionName, bool isReadOnly) override;

  // The number of data ranges currently registered as roots, process-wide.
  static int64_t registeredRootCount();
  // Whether the address lies in the writable data of compiled code (the
  // module globals of every unit still loaded), process-wide.
  static bool holdsWritableData(const void* address);

private:
  std::vector<std::pair<uint8_t*, uintptr_t>> roots_;
};

}  // namespace quarix
