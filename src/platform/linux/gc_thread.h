#pragma once
// Thread creation through the collector, so that it scans every thread that
// may hold script objects, plus thread names and scheduling niceness.

#include <cstdint>
#include <pthread.h>

namespace quarix::platform {

using ThreadBody = void* (*)(void* argument);

enum class ThreadJoin { Joinable, Detached };

// Creates a thread registered with the collector, with the default stack
// size. False (thread untouched) when it cannot be created.
bool createCollectorThread(pthread_t* thread, ThreadBody body, void* argument, ThreadJoin join);
// Waits for a joinable thread to end and reclaims it.
bool joinCollectorThread(pthread_t thread);

// Names the calling thread for debuggers and /proc; longer names are cut to
// the 15 bytes the kernel keeps.
void setCallingThreadName(const char* name);

// The kernel's id of the calling thread.
int32_t callingThreadId();

// Sets the calling thread's nice value; false when the system refuses
// (raising priority needs privileges).
bool setCallingThreadNice(int nice);
int callingThreadNice();

}  // namespace quarix::platform
