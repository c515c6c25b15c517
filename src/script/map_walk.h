#pragma once
// Reading a script map from code below the runtime library (the compiler's
// variable dumps): the map's containers belong to the runtime library, which
// installs the walker at start-up. Without one every map reads as empty.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

// One key of a map: an integer key, or a string key when `string` is set.
struct MapEntryKey {
  bool isString = false;
  int32_t integer = 0;
  const ScriptString* string = nullptr;
};

using MapEntryVisitor = std::function<void(const MapEntryKey& key, const MapCellLayout& cell)>;

struct MapWalker {
  size_t (*count)(const MapHandleLayout* map) = nullptr;
  // Integer keys in ascending order, then string keys in ascending order.
  void (*walk)(const MapHandleLayout* map, const MapEntryVisitor& visit) = nullptr;
};

void installMapWalker(const MapWalker& walker);
// The number of entries; 0 for null.
size_t mapEntryCount(const void* map);
void walkMapEntries(const void* map, const MapEntryVisitor& visit);

}  // namespace quarix
