/*
 * Holds a pthread key directly; when its creation failed, get gives null, set gives false and
 * nothing is deleted.
 */
#include "platform/linux/tls_key.h"

namespace quarix::platform {

TlsKey::TlsKey(Destructor destructor) { valid_ = pthread_key_create(&key_, destructor) == 0; }

TlsKey::~TlsKey() {
  if (valid_) pthread_key_delete(key_);
}

void* TlsKey::get() const { return valid_ ? pthread_getspecific(key_) : nullptr; }

bool TlsKey::set(void* value) const { return valid_ && pthread_setspecific(key_, value) == 0; }

}  // namespace quarix::platform
