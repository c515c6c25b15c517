#pragma once

#include <cstddef>

namespace quarix {

// Grows the collector's heap by `bytes` (a multiple of 2 MB), placed on a
// 2 MB boundary, its first 2 MB marked for transparent huge pages where the
// kernel allows it: start-up's first 2 MB of records then fault in as one
// page instead of 512. (Advising more costs more than it saves: a huge
// page is zeroed whole, and start-up uses a little over 2 MB.) Where the
// placement or the advice does not take, the heap still grows by `bytes`.
// True when it took.
bool expandHeapOnHugePages(size_t bytes);

}  // namespace quarix
