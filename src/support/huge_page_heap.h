#pragma once

#include <cstddef>

namespace quarix {

// Grows the collector's heap by `bytes` (a multiple of 2 MB), placed on a
// 2 MB boundary and marked for transparent huge pages where the kernel
// allows it, so that start-up's first few megabytes of records fault in as
// one or two pages instead of hundreds. Where the placement or the advice
// does not take, the heap still grows by `bytes`. True when it took.
bool expandHeapOnHugePages(size_t bytes);

}  // namespace quarix
