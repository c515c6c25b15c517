/*
 * Holds the two flags by which `new` and `delete` choose between scanned memory and the system
 * heap.
 */
#include "support/system_heap_threads.h"

namespace quarix {

namespace system_heap_detail {
thread_local bool onThisThread __attribute__((tls_model("initial-exec"))) = false;
std::atomic<bool> usedAnywhere{false};
}  // namespace system_heap_detail

void useSystemHeapOnThisThread() {
  // Set before the thread's own flag, so it is already true when the first system heap block is
  // made.
  system_heap_detail::usedAnywhere.store(true, std::memory_order_release);
  system_heap_detail::onThisThread = true;
}

}  // namespace quarix
