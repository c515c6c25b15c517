/*
 * Wraps a pthread key as a per-thread slot. If no key could be created, the slot stays usable but
 * empty: reads give null and writes report false.
 */
#include "platform/thread_slot.h"

#include <pthread.h>

namespace quarix::platform {

static_assert(sizeof(pthread_key_t) <= sizeof(uint64_t), "a slot key holds a pthread_key_t");

namespace {

pthread_key_t systemKey(uint64_t key) { return static_cast<pthread_key_t>(key); }

}  // namespace

TlsKey::TlsKey(Destructor destructor) {
  pthread_key_t created{};
  valid_ = pthread_key_create(&created, destructor) == 0;
  // Widened for storage; systemKey narrows it back without loss, as the assertion above ensures.
  key_ = created;
}

TlsKey::~TlsKey() {
  if (valid_) pthread_key_delete(systemKey(key_));
}

void* TlsKey::get() const { return valid_ ? pthread_getspecific(systemKey(key_)) : nullptr; }

bool TlsKey::set(void* value) const { return valid_ && pthread_setspecific(systemKey(key_), value) == 0; }

}  // namespace quarix::platform
