#include "compiler/binding/native_guard.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "support/log.h"

namespace quarix {
namespace {

struct NativeNames {
  std::mutex mutex;
  std::unordered_map<void*, std::string> names;
};

NativeNames& nativeNames() {
  static NativeNames* names = new NativeNames();  // natives may fail during exit
  return *names;
}

}  // namespace

void nameNative(void* native, const char* name) {
  if (name == nullptr) return;
  NativeNames& table = nativeNames();
  std::lock_guard lock(table.mutex);
  table.names.try_emplace(native, name);  // an alias keeps the first name
}

void reportNativeOutOfMemory(void* native) {
  std::string name = "a native";
  {
    NativeNames& table = nativeNames();
    std::lock_guard lock(table.mutex);
    if (auto found = table.names.find(native); found != table.names.end()) name = "'" + found->second + "'";
  }
  logPrintf(kLogError, "%s ran out of memory; its result is empty.", name.c_str());
}

}  // namespace quarix
