#pragma once
// One relocatable object laid out in memory: its loaded sections copied
// into memory from a JIT memory manager, then patched once the addresses
// of what it refers to outside are known. A call that cannot reach its
// target with a 32-bit offset (the host's functions lie far from the JIT's
// code span) goes through a stub, and a reference through the offset
// table reads the target's address from a slot; both are placed in memory
// from the same manager. A 32-bit field whose value does not fit is an
// error, never truncated.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <llvm/ExecutionEngine/RuntimeDyld.h>

#include "compiler/linker/elf_relocatable.h"

namespace quarix {

class ObjectImage {
public:
  // Lays `object` out in memory from `memory`. `external[i]` says that
  // symbol `i` is found outside the object, however it is defined inside
  // (calls to it may need a stub). Null, with `error` set, when memory runs
  // out. `object` and `memory` must outlive the image.
  static std::unique_ptr<ObjectImage> place(const ElfRelocatable& object, llvm::RuntimeDyld::MemoryManager& memory,
                                            const std::vector<bool>& external, std::string& error);

  // The address of symbol `index`: where it was placed, or what
  // `setAddress` gave it.
  uint64_t address(size_t index) const { return addresses_[index]; }
  void setAddress(size_t index, uint64_t address) { addresses_[index] = address; }

  // Where section `index` was placed; null for one not loaded.
  uint8_t* sectionAddress(size_t index) const { return sectionAddresses_[index]; }

  // Patches every relocation; an error text naming the relocation, or empty.
  std::string relocate();

  // Tells the unwinder of the object's call frames, if it has any (after
  // `relocate`); the memory manager forgets them in deregisterEHFrames.
  void registerUnwindTable(llvm::RuntimeDyld::MemoryManager& memory) const;

  // Stubs placed and offset-table slots used, for the tests.
  size_t stubsUsed() const { return stubsUsed_; }
  size_t slotsUsed() const { return slotCount_; }

private:
  explicit ObjectImage(const ElfRelocatable& object) : object_(object) {}
  // Null when patched, else what went wrong.
  const char* relocateOne(const ElfRelocation& relocation, uint8_t* base);
  uint64_t stubFor(uint32_t symbol);
  uint64_t slotFor(uint32_t symbol);

  const ElfRelocatable& object_;
  std::vector<uint8_t*> sectionAddresses_;
  std::vector<uint64_t> addresses_;
  std::vector<int32_t> stubs_;  // per symbol: its stub, or -1
  std::vector<int32_t> slots_;  // per symbol: its offset-table slot, or -1
  std::vector<bool> stubWritten_;
  uint8_t* stubArea_ = nullptr;
  uint8_t* slotArea_ = nullptr;
  uint8_t* unwindTable_ = nullptr;
  size_t unwindTableSize_ = 0;
  size_t slotCount_ = 0;
  size_t stubsUsed_ = 0;
};

}  // namespace quarix
