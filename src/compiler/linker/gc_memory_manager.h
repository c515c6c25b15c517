#pragma once
// JIT memory manager that makes the collector scan the writable data of
// compiled code: module globals may hold the only reference to a collected
// record, so every writable data section is a root while it exists. Its
// pages come from the JIT's code span (see jit_code_arena.h).

#include <cstdint>
#include <utility>
#include <vector>

#include <llvm/ExecutionEngine/SectionMemoryManager.h>

namespace quarix {

// Told of every writable data range of compiled code after it is added and
// before it goes (the runtime host installs one in the service registry and
// makes module globals tweenable with it).
class DataSectionListener {
public:
  virtual ~DataSectionListener() = default;
  virtual void dataSectionAdded(const void* start, uintptr_t size) = 0;
  virtual void dataSectionRemoved(const void* start, uintptr_t size) = 0;
};

class GcRootingMemoryManager : public llvm::SectionMemoryManager {
public:
  GcRootingMemoryManager();
  ~GcRootingMemoryManager() override;

  uint8_t* allocateDataSection(uintptr_t size, unsigned alignment, unsigned sectionId,
                               llvm::StringRef sectionName, bool isReadOnly) override;

  // The number of data ranges currently registered as roots, process-wide.
  static int64_t registeredRootCount();

private:
  std::vector<std::pair<uint8_t*, uintptr_t>> roots_;
};

}  // namespace quarix
