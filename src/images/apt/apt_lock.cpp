/*
 * Guards the codec with one critical section, created on first use in a static initialiser, so
 * that concurrent first callers still share one handle.
 */
#include "images/apt/apt_lock.h"

#include "support/locks.h"

namespace quarix::apt {

namespace {
CriticalSectionHandle codecSection() {
  static CriticalSectionHandle section = [] {
    CriticalSectionHandle created = nullptr;
    criticalSectionCreate(&created);
    return created;
  }();
  return section;
}
}  // namespace

CodecLock::CodecLock() { criticalSectionEnter(codecSection()); }
CodecLock::~CodecLock() { criticalSectionLeave(codecSection()); }

}  // namespace quarix::apt
