/*
 * Collects declarer functions by slot name and runs them in the order of a fixed table, however
 * they were registered. The slot's position is looked up once, at registration, and a run then
 * only compares positions. The cache at the end keeps one descriptor with the serial of the
 * declarations it was made for.
 */
#include "compiler/types/declarer_registry.h"

#include <string>
#include <vector>

#include "compiler/types/types.h"
#include "support/log.h"

namespace quarix {
namespace {

struct Registration {
  int32_t position;  // -1: not in the table
  std::string slot;
  Declarer declarer;
};

// Made on first registration and never released (static initialisation
// order across units is unknown).
std::vector<Registration>& registrations() {
  static auto* list = new std::vector<Registration>;
  return *list;
}

}  // namespace

int32_t declarerPosition(std::string_view slot) {
  for (size_t i = 0; i < std::size(kDeclarerOrder); ++i) {
    if (slot == kDeclarerOrder[i]) return static_cast<int32_t>(i);
  }
  return -1;
}

void registerDeclarer(const char* slot, Declarer declarer) {
  const std::string name = slot ? slot : "";
  const int32_t position = declarerPosition(name);
  if (position < 0) logPrintf(kLogWarning, "registerDeclarer: '%s' has no place in the declaration order", name.c_str());
  registrations().push_back({position, name, declarer});
}

void runDeclarers(Types& types) {
  // A declarer must not register another while this runs: the list is walked in place, and growing
  // it would invalidate the iterators.
  const std::vector<Registration>& list = registrations();
  // Registration order matters only within a slot: entries registered with positions 2, 0, 2 run
  // as 0, 2, 2.
  for (int32_t position = 0; position < static_cast<int32_t>(std::size(kDeclarerOrder)); ++position) {
    for (const Registration& entry : list) {
      if (entry.position == position && entry.declarer != nullptr) entry.declarer(types);
    }
  }
  for (const Registration& entry : list) {
    if (entry.position < 0 && entry.declarer != nullptr) entry.declarer(types);
  }
}

size_t registeredDeclarerCount() { return registrations().size(); }

void clearDeclarersForTesting() { registrations().clear(); }

TypeDescriptor* DeclarerCache::find(const Declarations& types) const {
  // A descriptor kept under another serial counts as absent, so the caller gets null and has to
  // make it anew.
  return descriptor_ != nullptr && serial_ == types.serial() ? descriptor_ : nullptr;
}

TypeDescriptor* DeclarerCache::keep(const Declarations& types, TypeDescriptor* descriptor) {
  descriptor_ = descriptor;
  serial_ = types.serial();
  return descriptor;
}

}  // namespace quarix
