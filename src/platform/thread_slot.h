#pragma once
// One thread-local storage key: a pointer per thread, and a destructor that
// runs for a thread's non-null value when that thread ends.

#include <cstdint>

namespace quarix::platform {

class TlsKey {
public:
  using Destructor = void (*)(void* value);

  explicit TlsKey(Destructor destructor);
  ~TlsKey();
  TlsKey(const TlsKey&) = delete;
  TlsKey& operator=(const TlsKey&) = delete;

  bool valid() const { return valid_; }
  // Null when the calling thread stored nothing (or the key is invalid).
  void* get() const;
  bool set(void* value) const;

private:
  uint64_t key_ = 0;  // the system's key, held as a number
  bool valid_ = false;
};

}  // namespace quarix::platform
