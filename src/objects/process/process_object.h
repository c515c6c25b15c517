#pragma once
// The process class: another program started from a command line (split
// into words by the Windows rules, never given to a shell), followed until
// it ends by a thread that waits on its process descriptor, with the
// minimise state of its windows reported as events.

#include <cstddef>
#include <cstdint>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

struct ProcessRecord {
  ObjectHeaderLayout header;
  int32_t state;
  int32_t pid;
  void* threadHandle;   // "THREAD_HANDLE": always null here
  void* processHandle;  // "PROCESS_HANDLE": the process descriptor, null for none
  int32_t processHwnd;  // "PROCESS_HWND": a window of the program, 0 for none
  void* hook;           // "HOOK": non-null while its windows are watched
  bool startMinimized;  // "start_minimized"
};
static_assert(offsetof(ProcessRecord, state) == sizeof(ObjectHeaderLayout));

inline constexpr int32_t kProcessIdle = 0;
inline constexpr int32_t kProcessRunning = 1;
inline constexpr int32_t kProcessMinimized = 2;
inline constexpr int32_t kProcessMaximized = 3;
inline constexpr int32_t kProcessCloseRequested = 4;

// The record initialiser other classes use as their constructor too: the
// object header, then the four 32-bit members after it cleared. Returns 0.
int32_t initRecordZero4(void* record);

void processInit(ProcessRecord* record);     // "C1"
void processDestroy(ProcessRecord* record);  // "D1": nothing; a running record is pinned
bool openProcess(ProcessRecord* record, ScriptString* commandLine, ScriptString* directory);
bool processOpen(ProcessRecord* record, ScriptString* commandLine);
bool processOpenIn(ProcessRecord* record, ScriptString* commandLine, ScriptString* directory);
bool processClose(ProcessRecord* record);
bool processMinimize(ProcessRecord* record);
bool processRestore(ProcessRecord* record);
bool processMaximize(ProcessRecord* record);
void processKeyPress(ProcessRecord* record, int32_t key, int32_t modifier);

// How many records the process list holds (opened and not closed).
size_t processListSize();

}  // namespace quarix
