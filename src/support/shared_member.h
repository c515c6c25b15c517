#pragma once
// A member of a record one thread writes while another reads it: stores
// release and loads acquire, so whatever was written before a publish is
// seen by the reader that observes it. The record's layout stays plain.

#include <atomic>

namespace quarix {

template <typename T>
void publish(T& member, T value) {
  std::atomic_ref<T>(member).store(value, std::memory_order_release);
}

template <typename T>
T observe(T& member) {
  return std::atomic_ref<T>(member).load(std::memory_order_acquire);
}

}  // namespace quarix
