/*
 * Runs an RC4 generator behind one process-wide source. The constructor shuffles the permutation
 * with the key from readKey; afterwards each byte advances the two indexes and swaps two entries.
 * The public methods take the mutex and leave the stepping to nextLocked, which expects it held,
 * so concurrent callers never share a step.
 */
#include "support/random_bytes.h"

#include <cerrno>
#include <ctime>
#include <utility>

#include <sys/random.h>
#include <unistd.h>

#include "support/log.h"

namespace quarix {
namespace {

// Fills the key from the kernel. Should that ever fail, the clock, the
// process id and an address are mixed in instead, so the key still differs
// between processes.
void readKey(uint8_t (&key)[256]) {
  size_t filled = 0;
  while (filled < sizeof key) {
    ssize_t got = getrandom(key + filled, sizeof key - filled, 0);
    if (got > 0) {
      filled += size_t(got);
      continue;
    }
    // A signal can interrupt the call before it delivers bytes; that is no failure, so it is
    // retried.
    if (got < 0 && errno == EINTR) continue;
    logLastError(kLogWarning, "getrandom");
    break;
  }
  if (filled == sizeof key) return;

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t mix[4] = {uint64_t(now.tv_sec), uint64_t(now.tv_nsec), uint64_t(getpid()), uint64_t(uintptr_t(&key))};
  // XOR keeps whatever getrandom did deliver in these first 32 bytes; the rest of the key is left
  // as it was.
  for (size_t k = 0; k < sizeof mix; ++k) key[k] ^= reinterpret_cast<const uint8_t*>(mix)[k];
}

}  // namespace

RandomByteSource::RandomByteSource() {
  uint8_t key[256] = {};
  readKey(key);
  for (int k = 0; k < 256; ++k) permutation_[k] = uint8_t(k);
  uint8_t j = 0;
  for (int k = 0; k < 256; ++k) {
    j = uint8_t(j + permutation_[k] + key[k]);
    std::swap(permutation_[k], permutation_[j]);
  }
  j_ = j;
}

uint8_t RandomByteSource::nextLocked() {
  // The casts wrap at 256, so the indexes stay inside the table.
  i_ = uint8_t(i_ + 1);
  j_ = uint8_t(j_ + permutation_[i_]);
  std::swap(permutation_[i_], permutation_[j_]);
  return permutation_[uint8_t(permutation_[i_] + permutation_[j_])];
}

uint8_t RandomByteSource::next() {
  std::lock_guard<std::mutex> hold(mutex_);
  return nextLocked();
}

void RandomByteSource::fill(size_t count, uint8_t* out) {
  std::lock_guard<std::mutex> hold(mutex_);
  // One lock for the whole run keeps its bytes consecutive in the stream. Calling next() here
  // would lock the non-recursive mutex twice.
  for (size_t k = 0; k < count; ++k) out[k] = nextLocked();
}

namespace {

RandomByteSource& processSource() {
  static RandomByteSource source;
  return source;
}

}  // namespace

uint8_t randomByte() { return processSource().next(); }

void randomBytes(size_t count, uint8_t* out) { processSource().fill(count, out); }

}  // namespace quarix
