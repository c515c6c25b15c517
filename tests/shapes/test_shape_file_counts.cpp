// A count in a shape file is checked against the bytes left before anything
// is made for it: however large the count, the reader allocates no more than
// the file could hold. Global operator new is replaced in this test program
// to see the largest request.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "shape_file_writer.h"
#include "shapes/shape_file.h"

namespace {
std::atomic<size_t> largestRequest{0};
}

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
  size_t seen = largestRequest.load();
  while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
  }
  if (void* memory = std::malloc(size > 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace quarix {
namespace {

TEST(ShapeFileCounts, AHugeDashCountIsRefusedBeforeItIsAllocated) {
  for (uint32_t count : {0x00100000u, 0x3FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    const test::Bytes file = test::shapeFile(test::ShapeStream().op(11).u32(count).reals({1, 2}).end());
    largestRequest = 0;
    ShapeFileDrawing drawing;
    std::string thrown;
    try {
      readShapeFile(file.data(), file.size(), drawing);
    } catch (const std::exception& error) {
      thrown = error.what();
    }
    EXPECT_EQ(thrown, "Read past EOF");
    EXPECT_LT(largestRequest.load(), size_t{4096});
  }
}

}  // namespace
}  // namespace quarix
