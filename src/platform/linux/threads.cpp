/*
 * Starts and joins threads known to the garbage collector, and reads or changes properties of the
 * calling thread: name, id, stack bound and nice value. Threads are created through the
 * collector's wrappers so that it can find their stacks, and the same wrappers must join them.
 */
#include "platform/threads.h"

#include <cerrno>
#include <cstring>
#include <gc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quarix::platform {

static_assert(sizeof(pthread_t) <= sizeof(ThreadHandle), "a thread handle holds a pthread_t");

bool createCollectorThread(ThreadHandle* thread, ThreadBody body, void* argument, ThreadJoin join) {
  if (thread == nullptr || body == nullptr) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // A detached thread must not be joined later.
  const int detachState = join == ThreadJoin::Detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE;
  pthread_attr_setdetachstate(&attributes, detachState);
  pthread_t created{};
  const int result = GC_pthread_create(&created, &attributes, body, argument);
  pthread_attr_destroy(&attributes);
  if (result != 0) return false;
  *thread = static_cast<ThreadHandle>(created);
  return true;
}

bool joinCollectorThread(ThreadHandle thread) {
  return GC_pthread_join(static_cast<pthread_t>(thread), nullptr) == 0;
}

void setCallingThreadName(const char* name) {
  if (name == nullptr) return;
  char shortName[16];  // the kernel keeps 15 bytes and the terminator
  std::strncpy(shortName, name, sizeof shortName - 1);
  // strncpy adds no terminator when the name fills the space. "background-worker" becomes
  // "background-work", which is 15 bytes.
  shortName[sizeof shortName - 1] = '\0';
  pthread_setname_np(pthread_self(), shortName);
}

int32_t callingThreadId() { return static_cast<int32_t>(syscall(SYS_gettid)); }

uintptr_t callingThreadStackLowest() {
  // Worked out once per thread and then kept, including the 0 that stands for failure.
  thread_local const uintptr_t lowest = [] {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return uintptr_t{0};
    void* start = nullptr;
    size_t size = 0;
    uintptr_t bound = 0;
    // pthread_attr_getstack gives the lowest address, whichever way the stack grows.
    if (pthread_attr_getstack(&attributes, &start, &size) == 0) bound = reinterpret_cast<uintptr_t>(start);
    pthread_attr_destroy(&attributes);
    return bound;
  }();
  return lowest;
}

// On Linux the nice value of PRIO_PROCESS with a thread id applies to that
// thread alone.
bool setCallingThreadNice(int nice) {
  return setpriority(PRIO_PROCESS, static_cast<id_t>(callingThreadId()), nice) == 0;
}

int callingThreadNice() {
  // A nice value of -1 is valid, so only errno tells it from a failure; it must be cleared first.
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(callingThreadId()));
}

}  // namespace quarix::platform
