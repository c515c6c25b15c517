#pragma once
// The process list: the records whose program was opened and not closed,
// on the collected heap so they stay alive while listed, and the thread
// that watches their programs' windows for the start and end of
// minimising, posting "on_minimize" and "on_resize".

#include <cstddef>

#include "objects/process/process_object.h"
#include "platform/process_windows.h"

namespace quarix {

// The installed service (a test's fake, the null one), else the system's.
platform::ProcessWindows& processWindows();

// Lists the record (once) and makes sure the watch runs; returns the
// record's HOOK value.
void* watchProcessWindows(ProcessRecord* record);
// Takes the record off the list; its windows are no longer watched.
void unwatchProcessWindows(ProcessRecord* record);
size_t watchedProcessCount();

// One look at every listed program's windows, posting what changed since
// the last look; the watch thread runs it every 100 ms.
void watchProcessWindowsOnce();

}  // namespace quarix
