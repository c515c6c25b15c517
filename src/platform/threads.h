#pragma once
// Thread creation through the collector, so that it scans every thread that
// may hold script objects, plus thread names and scheduling niceness.

#include <cstdint>

namespace quarix::platform {

// The system's handle of a created thread, held as a number so that callers
// need no system header.
using ThreadHandle = uint64_t;
using ThreadBody = void* (*)(void* argument);

enum class ThreadJoin { Joinable, Detached };

// Creates a thread registered with the collector, with the default stack
// size. False (thread untouched) when it cannot be created.
bool createCollectorThread(ThreadHandle* thread, ThreadBody body, void* argument, ThreadJoin join);
// Waits for a joinable thread to end and reclaims it.
bool joinCollectorThread(ThreadHandle thread);

// Names the calling thread for debuggers and /proc; longer names are cut to
// the 15 bytes the kernel keeps.
void setCallingThreadName(const char* name);

// The kernel's id of the calling thread.
int32_t callingThreadId();

// The lowest address of the calling thread's stack, or 0 when the system
// does not say. Asked of the system once per thread: for the main thread it
// reads the whole memory map of the process.
uintptr_t callingThreadStackLowest();

// Sets the calling thread's nice value; false when the system refuses
// (raising priority needs privileges).
bool setCallingThreadNice(int nice);
int callingThreadNice();

}  // namespace quarix::platform
