#pragma once
// One typed registry of the process's services (renderer, window manager,
// touch manager, caches, messaging host, system environment, ...). A lower
// library declares the interface it needs; the runtime host installs the
// implementation; callers look it up by type. Lookups are lock-free and a
// missing service is null, so windowless runs and tests simply leave slots
// empty or install fakes.

#include <atomic>
#include <cstddef>

namespace quarix {

class ServiceRegistry {
public:
  // The installed service of that interface, or null.
  template <typename T>
  T* find() const {
    return static_cast<T*>(slots_[slotOf<T>()].load(std::memory_order_acquire));
  }
  // Installs (or, with null, removes) the service; returns the previous one.
  template <typename T>
  T* install(T* service) {
    return static_cast<T*>(slots_[slotOf<T>()].exchange(service, std::memory_order_acq_rel));
  }

private:
  static constexpr size_t kSlots = 64;
  static size_t nextSlot();
  template <typename T>
  static size_t slotOf() {
    static const size_t slot = nextSlot();
    return slot;
  }
  std::atomic<void*> slots_[kSlots]{};
};

// The process's registry (the context's services).
ServiceRegistry& services();

}  // namespace quarix
