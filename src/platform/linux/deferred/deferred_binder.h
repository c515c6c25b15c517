#pragma once
// The tables behind the engine binary's deferred entry points (see
// deferred_entries.cpp). Their layout is read by the entries' machine code:
// keep the members in this order.

extern "C" {

struct DeferredLibrary {
  const char* file;  // the soname dlopen is given
  void* handle;      // null until the first entry of it is called
};

struct DeferredEntry {
  void* slot;  // where the entry jumps: the binder until bound
  const char* name;
  DeferredLibrary* library;
};

// Loads the entry's library if need be, fills its slot and returns the
// address. A library or entry that is missing ends the process with a line
// on standard error naming it (the dynamic loader refused to start the
// engine at all in that case, before).
void* quarix_bind_deferred_entry(DeferredEntry* entry);
}
