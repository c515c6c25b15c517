#pragma once
// A source of random bytes, unpredictable enough for unique file names (the
// download cache's). The keystream is RC4's, keyed from the kernel's random
// source, so two sources started at the same moment differ.

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace quarix {

class RandomByteSource {
public:
  RandomByteSource();  // keys the state from getrandom
  RandomByteSource(const RandomByteSource&) = delete;
  RandomByteSource& operator=(const RandomByteSource&) = delete;

  uint8_t next();
  void fill(size_t count, uint8_t* out);

private:
  uint8_t nextLocked();

  std::mutex mutex_;
  uint8_t permutation_[256];
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};

// The process-wide source; safe to call from any thread.
uint8_t randomByte();
void randomBytes(size_t count, uint8_t* out);

}  // namespace quarix
