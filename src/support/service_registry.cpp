#include "support/service_registry.h"

#include <cstdio>
#include <cstdlib>

namespace quarix {

size_t ServiceRegistry::nextSlot() {
  static std::atomic<size_t> next{0};
  const size_t slot = next.fetch_add(1);
  if (slot >= kSlots) {
    // A fixed table: running out is a build fault, found by the first test.
    std::fputs("ServiceRegistry: more service interfaces than slots\n", stderr);
    std::abort();
  }
  return slot;
}

ServiceRegistry& services() {
  static ServiceRegistry registry;
  return registry;
}

}  // namespace quarix
