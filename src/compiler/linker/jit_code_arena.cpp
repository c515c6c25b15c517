/*
 * Reserves one inaccessible span of address space and hands out page-rounded runs of it. A request
 * takes the first released run that is long enough, else the untouched rest above used_, and only
 * then gets its access rights. A release makes the run inaccessible, then joins it to its free
 * neighbours or lowers used_. One mutex guards this bookkeeping, while the mprotect and mmap calls
 * run outside it.
 */
#include "compiler/linker/jit_code_arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "support/log.h"

namespace quarix {
namespace {

// 1 GiB keeps every offset between two parts far inside ±2 GB and is only
// address space: pages are committed as parts are linked.
constexpr size_t kProcessSpan = size_t{1} << 30;
constexpr size_t kSmallestSpan = size_t{64} << 20;

int protectionOf(unsigned flags) {
  int protection = PROT_NONE;
  if ((flags & llvm::sys::Memory::MF_READ) != 0) protection |= PROT_READ;
  // Write access brings read access with it.
  if ((flags & llvm::sys::Memory::MF_WRITE) != 0) protection |= PROT_READ | PROT_WRITE;
  if ((flags & llvm::sys::Memory::MF_EXEC) != 0) protection |= PROT_EXEC;
  return protection;
}

}  // namespace

JitCodeArena& JitCodeArena::instance() {
  // Made once and never deleted, so memory managers destroyed late in the process can still
  // release their blocks. The tries halve from 1 GiB to 64 MiB, five in all; the last resort is an
  // arena of zero bytes, where each non-empty request fails with not_enough_memory.
  static JitCodeArena* arena = [] {
    // Under an address-space limit a smaller span still holds most
    // programs' code; only when none can be had does compiling fail.
    for (size_t span = kProcessSpan; span >= kSmallestSpan; span /= 2) {
      auto* made = new JitCodeArena(span);
      if (made->reserved() != 0) return made;
      delete made;
    }
    logPrintf(kLogError, "JIT code span: cannot reserve %zu bytes", kSmallestSpan);
    return new JitCodeArena(0);
  }();
  return *arena;
}

JitCodeArena::JitCodeArena(size_t bytes) {
  const long page = sysconf(_SC_PAGESIZE);
  if (page > 0) pageSize_ = static_cast<size_t>(page);
  // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
  const size_t rounded = (bytes + pageSize_ - 1) / pageSize_ * pageSize_;
  void* start = mmap(nullptr, rounded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (start == MAP_FAILED) return;
  base_ = static_cast<char*>(start);
  reserved_ = rounded;
}

JitCodeArena::~JitCodeArena() {
  if (base_ != nullptr) munmap(base_, reserved_);
}

size_t JitCodeArena::inUse() const {
  std::lock_guard hold(mutex_);
  return inUse_;
}

llvm::sys::MemoryBlock JitCodeArena::allocateMappedMemory(llvm::SectionMemoryManager::AllocationPurpose,
                                                          size_t bytes, const llvm::sys::MemoryBlock*, unsigned flags,
                                                          std::error_code& error) {
  error = std::error_code();
  if (bytes == 0) return {};
  const size_t length = (bytes + pageSize_ - 1) / pageSize_ * pageSize_;
  // No run can start at reserved_, so this value means that nothing has been found yet.
  size_t offset = reserved_;
  {
    std::lock_guard hold(mutex_);
    for (auto run = free_.begin(); run != free_.end(); ++run) {
      if (run->second < length) continue;
      offset = run->first;
      // The tail of a longer run stays free under its new offset. Inserting into a map leaves run
      // valid, so it can be erased afterwards.
      if (run->second > length) free_.emplace(run->first + length, run->second - length);
      free_.erase(run);
      break;
    }
    if (offset == reserved_ && reserved_ - used_ >= length) {
      offset = used_;
      used_ += length;
    }
    if (offset == reserved_) {
      error = std::make_error_code(std::errc::not_enough_memory);
      logPrintf(kLogError, "JIT code span: %zu bytes wanted, the span of %zu is full", length, reserved_);
      return {};
    }
    inUse_ += length;
  }
  char* start = base_ + offset;
  // The lock is already given up here, which the failure path needs: releaseMappedMemory takes the
  // same mutex. The errno value is saved before that call can change it.
  if (mprotect(start, length, protectionOf(flags)) != 0) {
    error = std::error_code(errno, std::generic_category());
    llvm::sys::MemoryBlock block(start, length);
    releaseMappedMemory(block);
    return {};
  }
  return llvm::sys::MemoryBlock(start, length);
}

std::error_code JitCodeArena::protectMappedMemory(const llvm::sys::MemoryBlock& block, unsigned flags) {
  // LLVM's own call also makes the instruction cache see new code.
  return llvm::sys::Memory::protectMappedMemory(block, flags);
}

std::error_code JitCodeArena::releaseMappedMemory(llvm::sys::MemoryBlock& block) {
  char* start = static_cast<char*>(block.base());
  if (start == nullptr) return {};
  if (start < base_ || start + block.allocatedSize() > base_ + reserved_) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  size_t offset = static_cast<size_t>(start - base_);
  size_t length = block.allocatedSize();
  // Mapping fresh pages over the run gives its memory back and leaves it
  // inaccessible until it is handed out again.
  if (mmap(start, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) == MAP_FAILED) {
    // The block is still set and its run still counts as in use, so pages in an unknown state are
    // not handed out again.
    return std::error_code(errno, std::generic_category());
  }
  block = llvm::sys::MemoryBlock();
  // Only now may another thread get the run: listed before the mapping above, it could be reused
  // and then wiped.
  std::lock_guard hold(mutex_);
  inUse_ -= length;
  auto next = free_.lower_bound(offset);
  if (next != free_.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == offset) {
      offset = previous->first;
      length += previous->second;
      free_.erase(previous);
    }
  }
  if (next != free_.end() && offset + length == next->first) {
    length += next->second;
    free_.erase(next);
  }
  // Free runs never touch each other or used_. With used_ at 12288 and a free run of 4096 at 0,
  // releasing 4096 at 4096 leaves one run of 8192 at 0; with used_ at 8192, it drops to 0 and no
  // run is left.
  if (offset + length == used_) {
    used_ = offset;
  } else {
    free_.emplace(offset, length);
  }
  return {};
}

void JitCodeArena::useSmallPositionIndependentCode(llvm::orc::JITTargetMachineBuilder& builder) {
  builder.setCodeModel(llvm::CodeModel::Small);
  builder.setRelocationModel(llvm::Reloc::PIC_);
}

// Stands for the two settings above, so a change to them calls for another word.
const char* JitCodeArena::codeModelWord() { return "fast-small-pic"; }

}  // namespace quarix
