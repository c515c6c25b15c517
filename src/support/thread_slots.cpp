/*
 * Gives each thread its own array of pointers behind one thread-local key, indexed by slot numbers
 * shared by the whole process. Slots are numbered first, during static initialisation;
 * initThreadSlots then sizes the calling thread's array by the count reached so far, and only
 * after that can set store a value. The key's cleanup function or freeThreadSlots deletes the
 * array.
 */
#include "support/thread_slots.h"

#include <new>
#include <vector>

#include "platform/thread_slot.h"
#include "support/log.h"

namespace quarix {
namespace {

// A table keeps its own size: it is sized by the slot count at the time the
// thread made it.
struct SlotTable {
  std::vector<void*> slots;
};

// A plain int without a lock, so slots must be handed out by one thread at a time.
int& slotCounter() {
  static int count = 0;
  return count;
}

void freeSlotTable(void* table) { delete static_cast<SlotTable*>(table); }

// Never destroyed: threads may still end (and free their tables) while
// static objects are torn down at exit.
const platform::TlsKey& slotKey() {
  static const platform::TlsKey* key = new platform::TlsKey(freeSlotTable);
  return *key;
}

SlotTable* callingThreadTable() { return static_cast<SlotTable*>(slotKey().get()); }

}  // namespace

int ThreadSlotTable::allocateSlot() { return slotCounter()++; }

int ThreadSlotTable::slotCount() { return slotCounter(); }

void* ThreadSlotTable::get(int slot) {
  const SlotTable* table = callingThreadTable();
  if (table == nullptr || slot < 0 || slot >= static_cast<int>(table->slots.size())) return nullptr;
  return table->slots[slot];
}

bool ThreadSlotTable::set(int slot, void* value) {
  SlotTable* table = callingThreadTable();
  if (table == nullptr) {
    logPrintf(kLogError, "ThreadSlotTable::set: the calling thread has no slot table.");
    return false;
  }
  if (slot < 0 || slot >= static_cast<int>(table->slots.size())) {
    logPrintf(kLogError, "ThreadSlotTable::set: slot %d is out of range.", slot);
    return false;
  }
  table->slots[slot] = value;
  return true;
}

bool ThreadSlotTable::exists() { return callingThreadTable() != nullptr; }

// Initialised in this order: with no earlier allocation they get 0 and 1, and a table made
// afterwards has room for both.
const int runningLayerSlot = ThreadSlotTable::allocateSlot();
const int compilingLayerSlot = ThreadSlotTable::allocateSlot();

void initThreadSlots() {
  if (callingThreadTable() != nullptr) return;
  auto* table = new (std::nothrow) SlotTable{std::vector<void*>(static_cast<size_t>(ThreadSlotTable::slotCount()), nullptr)};
  if (table == nullptr) {
    logPrintf(kLogError, "initThreadSlots: out of memory.");
    return;
  }
  // Until the key holds the table nothing else refers to it, so a refused table has to be deleted
  // here.
  if (!slotKey().set(table)) {
    logPrintf(kLogError, "initThreadSlots: the thread-local key is not available.");
    delete table;
  }
}

void freeThreadSlots() {
  SlotTable* table = callingThreadTable();
  if (table == nullptr) return;
  // Cleared before the delete, so that the key never holds a freed table.
  slotKey().set(nullptr);
  delete table;
}

}  // namespace quarix
