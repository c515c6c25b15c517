#pragma once
// The memory behind C++'s `new` in the engine: scanned by the collector for
// references, never freed by it. A C++ object may hold the only reference to
// a collected record (a container of records, a captured callback), so this
// memory must be scanned as the collector's uncollectable blocks are.
//
// Small objects are cut from blocks of the collector's, one size class per
// block, and kept on free lists of their own: a start alone makes some
// fifteen thousand C++ objects, and taking each one under the collector's
// lock cost about four times what it costs here. Larger objects are the
// collector's own uncollectable blocks. A deleted object is cleared at once,
// so that what it referred to can be collected.
//
// Threads that hold no collected references may take the system heap
// instead (system_heap_threads.h); `delete` tells the two apart.
//
// The library defines the global operator new and delete (plain and array,
// sized and unsized); aligned and nothrow forms keep the C++ library's own.

#include <cstddef>

namespace quarix {

// Scanned memory of at least `size` bytes, 16-byte aligned, cleared; null
// only when the collector has no memory left.
void* scannedNew(size_t size);
// Gives back memory of scannedNew (null is ignored).
void scannedDelete(void* pointer);

// The bytes an object of `size` really takes (its size class); for tests.
size_t scannedNewCellBytes(size_t size);

}  // namespace quarix
