#pragma once
// The engine's C++ objects live on the collector's heap (uncollectable, so
// that objects holding script values are scanned), behind one lock: eight
// threads compiling chunks spent most of their time waiting on it. The
// compile workers hold no script values, so what they make with `new`
// comes from the system heap instead. `delete` tells the two apart by the
// collector's own lookup of the pointer, once any worker has allocated;
// until then (every program whose parts are all small) it goes straight to
// the collector's.

namespace quarix {

// From now on, `new` on the calling thread takes the system heap.
void useSystemHeapOnThisThread();

}  // namespace quarix
