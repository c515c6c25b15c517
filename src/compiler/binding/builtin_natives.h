#pragma once
// Addresses of the runtime natives that the built-in declarations bind:
// the untyped-map natives and the collector functions. The runtime library
// sets them once at start-up; a native left null gets a logging stub.

namespace quarix {

struct BuiltinNatives {
  void* mapLength = nullptr;
  void* mapClear = nullptr;
  void* mapKeys = nullptr;
  void* mapValues = nullptr;
  void* i32Index = nullptr;
  void* strIndex = nullptr;
  void* i32IndexCreate = nullptr;
  void* strIndexCreate = nullptr;
  void* gcroot = nullptr;
  void* gcmalloc = nullptr;
  void* gcmallocRecord = nullptr;  // gcmalloc for a record of a known class
  void* gcfree = nullptr;
};

void setBuiltinNatives(const BuiltinNatives& natives);
const BuiltinNatives& builtinNatives();

}  // namespace quarix
