/*
 * Forwards map counts and walks to one process-wide walker, with a null map or an unset function
 * treated as empty.
 */
#include "script/map_walk.h"

namespace quarix {
namespace {
MapWalker installedWalker;
}  // namespace

// Copies the struct, so the argument need not outlive the call.
void installMapWalker(const MapWalker& walker) { installedWalker = walker; }

size_t mapEntryCount(const void* map) {
  if (map == nullptr || installedWalker.count == nullptr) return 0;
  return installedWalker.count(static_cast<const MapHandleLayout*>(map));
}

void walkMapEntries(const void* map, const MapEntryVisitor& visit) {
  if (map == nullptr || installedWalker.walk == nullptr) return;
  installedWalker.walk(static_cast<const MapHandleLayout*>(map), visit);
}

}  // namespace quarix
