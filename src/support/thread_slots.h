#pragma once
// The per-thread slot table: a few pointers per thread through which code
// finds the Layer the thread is running or compiling. The table of a thread
// is made by initThreadSlots and freed when the thread ends (or earlier by
// freeThreadSlots).

namespace quarix {

class ThreadSlotTable {
public:
  // Hands out the next slot index. Only called during static initialisation.
  static int allocateSlot();
  static int slotCount();

  // The calling thread's value of the slot; null when nothing was stored,
  // when the thread has no table, or for an index out of range.
  static void* get(int slot);
  // False (and a log line) when the thread has no table or the index is
  // out of range.
  static bool set(int slot, void* value);

  // Whether the calling thread has made its table.
  static bool exists();
};

// The Layer whose compiled code runs on this thread.
extern const int runningLayerSlot;
// The Layer whose script this thread is parsing and compiling.
extern const int compilingLayerSlot;

// Makes the calling thread's zeroed table. A second call keeps the table
// the thread already has.
void initThreadSlots();
// Frees the calling thread's table now; threads that end free theirs on
// their own.
void freeThreadSlots();

}  // namespace quarix
