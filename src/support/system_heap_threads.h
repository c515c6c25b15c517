#pragma once
// Threads whose C++ objects never hold a reference to a collected record
// (the compile workers, with LLVM contexts, modules and machines of their
// own) take the memory of `new` from the system heap instead of scanned
// memory: it shares no lock with the engine's other threads, and the
// collector has nothing of theirs to scan. The engine's own operator new
// (scanned_new.h) reads the setting; under the sanitizers their operator
// new serves every thread and the setting changes nothing.

#include <atomic>

namespace quarix {

namespace system_heap_detail {
// Initial-exec: read on every `new`, and the engine is one executable.
extern thread_local bool onThisThread __attribute__((tls_model("initial-exec")));
extern std::atomic<bool> usedAnywhere;
}  // namespace system_heap_detail

// From now on, `new` on the calling thread takes the system heap. Called
// before the thread's first allocation.
void useSystemHeapOnThisThread();

inline bool systemHeapOnThisThread() { return system_heap_detail::onThisThread; }

// Whether any thread has taken the system heap: until then `delete` never
// needs to tell the two heaps apart. A block passes between threads only
// through something that orders the two, so a relaxed read is enough.
inline bool systemHeapUsedAnywhere() { return system_heap_detail::usedAnywhere.load(std::memory_order_relaxed); }

// While it lives, `new` on the calling thread takes the system heap: for
// buffers of plain bytes (files read whole, object code), which the
// collector has no reason to scan, and whose size would count towards its
// next collection (a warm start reads megabytes of stored code).
class SystemHeapScope {
public:
  SystemHeapScope() : was_(system_heap_detail::onThisThread) { useSystemHeapOnThisThread(); }
  ~SystemHeapScope() { system_heap_detail::onThisThread = was_; }
  SystemHeapScope(const SystemHeapScope&) = delete;
  SystemHeapScope& operator=(const SystemHeapScope&) = delete;

private:
  bool was_;
};

}  // namespace quarix
