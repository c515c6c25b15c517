#include "compiler/binding/declarer_registry.h"

#include <algorithm>
#include <vector>

#include "support/log.h"

namespace quarix {
namespace {

struct Registration {
  int32_t position;  // -1: not in the table
  const char* slot;
  Declarer declarer;
};

// Made on first registration and never released (static initialisation
// order across units is unknown).
std::vector<Registration>& registrations() {
  static auto* list = new std::vector<Registration>;
  return *list;
}

void addRegistration(int32_t position, const char* slot, Declarer declarer) {
  if (position < 0) logPrintf(kLogWarning, "registerDeclarer: '%s' has no place in the declaration order", slot);
  registrations().push_back({position, slot, declarer});
}

}  // namespace

void registerDeclarerAt(DeclarerSlot slot, Declarer declarer) { addRegistration(slot.position, slot.name, declarer); }

void registerDeclarer(const char* slot, Declarer declarer) {
  const char* name = slot ? slot : "";
  addRegistration(declarerPosition(name), name, declarer);
}

void runDeclarers(Declarations& types) {
  // One pass to order them: registrations sorted by position, stable, the
  // unknown slots (-1) last.
  std::vector<Registration> ordered = registrations();
  std::stable_sort(ordered.begin(), ordered.end(), [](const Registration& a, const Registration& b) {
    const uint32_t left = static_cast<uint32_t>(a.position);  // -1 sorts last
    const uint32_t right = static_cast<uint32_t>(b.position);
    return left < right;
  });
  for (const Registration& entry : ordered) {
    if (entry.declarer != nullptr) entry.declarer(types);
  }
}

size_t registeredDeclarerCount() { return registrations().size(); }

void clearDeclarersForTesting() { registrations().clear(); }

TypeDescriptor* DeclarerCache::find(const Declarations& types) const {
  return descriptor_ != nullptr && serial_ == types.serial() ? descriptor_ : nullptr;
}

TypeDescriptor* DeclarerCache::keep(const Declarations& types, TypeDescriptor* descriptor) {
  descriptor_ = descriptor;
  serial_ = types.serial();
  return descriptor;
}

}  // namespace quarix
