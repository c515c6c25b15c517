#pragma once

#include <cstddef>

namespace quarix {

// Grows the collector's heap by `bytes` (a multiple of 2 MB), placed on a
// 2 MB boundary, its first `advised` bytes (a multiple of 2 MB) marked for
// transparent huge pages where the kernel allows it: 2 MB of records then
// fault in as one page instead of 512, in about a seventh of the time. A
// huge page is zeroed whole, so only memory that will fill is advised.
// Where the placement or the advice does not take, the heap still grows
// by `bytes`. True when it took.
bool expandHeapOnHugePages(size_t bytes, size_t advised);

// Grows the heap ahead of a burst of about `bytes` of allocation, by the
// whole 2 MB pages in it, all advised for huge pages; nothing for less than
// 2 MB. For a burst the heap would grow by anyway, in steps of small pages.
void growHeapAhead(size_t bytes);

}  // namespace quarix
