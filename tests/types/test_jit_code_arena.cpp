// The JIT's code span: every block lies inside it, released runs are reused
// (joined with their neighbours), a full span refuses instead of handing out
// memory elsewhere, and the protections asked for hold.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/linker/jit_code_arena.h"

namespace quarix {
namespace {

using Purpose = llvm::SectionMemoryManager::AllocationPurpose;
constexpr unsigned kReadWrite = llvm::sys::Memory::MF_READ | llvm::sys::Memory::MF_WRITE;
// The page counts asserted below assume that sizes are rounded up to multiples of 4096; with a
// larger unit, sums such as ten pages in use would not hold.
constexpr size_t kPage = 4096;

bool inside(const JitCodeArena& arena, const llvm::sys::MemoryBlock& block) {
  const char* start = static_cast<const char*>(block.base());
  // Uses the allocated size, so the rounded-up tail must lie in the span too; a block ending
  // exactly at the span's end still counts as inside.
  return start >= arena.base() && start + block.allocatedSize() <= arena.base() + arena.reserved();
}

llvm::sys::MemoryBlock take(JitCodeArena& arena, size_t bytes, std::error_code& error) {
  return arena.allocateMappedMemory(Purpose::RWData, bytes, nullptr, kReadWrite, error);
}

TEST(JitCodeArena, BlocksArePagesInsideTheSpan) {
  JitCodeArena arena(64 * kPage);
  ASSERT_NE(arena.reserved(), 0u);
  std::error_code error;
  // Sizes just below, on and just above a page boundary: they need 1, 1, 1, 2 and 5 pages.
  const size_t asked[] = {1, kPage - 1, kPage, kPage + 1, 5 * kPage};
  std::vector<llvm::sys::MemoryBlock> blocks;
  for (size_t bytes : asked) {
    blocks.push_back(take(arena, bytes, error));
    ASSERT_FALSE(error) << bytes;
    EXPECT_TRUE(inside(arena, blocks.back())) << bytes;
    EXPECT_GE(blocks.back().allocatedSize(), bytes);
    EXPECT_EQ(blocks.back().allocatedSize() % kPage, 0u) << bytes;
    std::memset(blocks.back().base(), 0x5a, bytes);  // writable as asked
  }
  // The requests add up to 32769 bytes but occupy 1 + 1 + 1 + 2 + 5 = 10 pages, because usage
  // counts whole pages.
  EXPECT_EQ(arena.inUse(), 10 * kPage);
  for (auto& block : blocks) EXPECT_FALSE(arena.releaseMappedMemory(block));
  EXPECT_EQ(arena.inUse(), 0u);
}

TEST(JitCodeArena, ReleasedRunsAreJoinedAndReusedWithFreshPages) {
  JitCodeArena arena(8 * kPage);
  std::error_code error;
  llvm::sys::MemoryBlock a = take(arena, 2 * kPage, error);
  llvm::sys::MemoryBlock b = take(arena, 2 * kPage, error);
  llvm::sys::MemoryBlock c = take(arena, 2 * kPage, error);
  llvm::sys::MemoryBlock d = take(arena, 2 * kPage, error);
  ASSERT_FALSE(error);
  void* startOfA = a.base();
  // Non-zero bytes are left in both runs so that the zero check further down can tell fresh pages
  // from old ones.
  std::memset(a.base(), 1, a.allocatedSize());
  std::memset(b.base(), 1, b.allocatedSize());
  ASSERT_FALSE(arena.releaseMappedMemory(a));
  ASSERT_FALSE(arena.releaseMappedMemory(b));
  // Only a and b together hold four pages: the span is otherwise full.
  llvm::sys::MemoryBlock joined = take(arena, 4 * kPage, error);
  ASSERT_FALSE(error);
  // Starting where a did also shows that b lay directly behind it.
  EXPECT_EQ(joined.base(), startOfA);
  const auto* bytes = static_cast<const unsigned char*>(joined.base());
  // Samples one byte in 512, which is 32 reads over the four pages and eight in each page.
  for (size_t i = 0; i < joined.allocatedSize(); i += 512) ASSERT_EQ(bytes[i], 0) << "old contents at " << i;
  for (auto* block : {&joined, &c, &d}) EXPECT_FALSE(arena.releaseMappedMemory(*block));
  // Everything back: the whole span is one run again.
  llvm::sys::MemoryBlock whole = take(arena, 8 * kPage, error);
  EXPECT_FALSE(error);
  EXPECT_TRUE(inside(arena, whole));
  EXPECT_FALSE(arena.releaseMappedMemory(whole));
}

TEST(JitCodeArena, AFullSpanRefusesAndOutsideBlocksAreNotTaken) {
  JitCodeArena arena(4 * kPage);
  std::error_code error;
  llvm::sys::MemoryBlock all = take(arena, 4 * kPage, error);
  ASSERT_FALSE(error);
  // Even one byte needs a page of its own, and all four are taken.
  llvm::sys::MemoryBlock more = take(arena, 1, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(more.base(), nullptr);
  EXPECT_EQ(arena.inUse(), 4 * kPage);

  std::vector<char> elsewhere(kPage);
  llvm::sys::MemoryBlock foreign(elsewhere.data(), elsewhere.size());
  // A heap block must be refused with an error and must not lower the usage count.
  EXPECT_TRUE(arena.releaseMappedMemory(foreign));
  EXPECT_EQ(arena.inUse(), 4 * kPage);
  EXPECT_FALSE(arena.releaseMappedMemory(all));
}

TEST(JitCodeArena, ProtectionsAreApplied) {
  JitCodeArena arena(4 * kPage);
  std::error_code error;
  llvm::sys::MemoryBlock block = take(arena, kPage, error);
  ASSERT_FALSE(error);
  static_cast<char*>(block.base())[0] = 7;
  EXPECT_FALSE(arena.protectMappedMemory(block, llvm::sys::Memory::MF_READ));
  EXPECT_EQ(static_cast<char*>(block.base())[0], 7);
  // The death test makes the store in a child process, so this process survives the fault;
  // volatile keeps the compiler from dropping a store nobody reads.
  EXPECT_DEATH(static_cast<volatile char*>(block.base())[0] = 8, "");
  EXPECT_FALSE(arena.releaseMappedMemory(block));
}

}  // namespace
}  // namespace quarix
