/*
 * Gives compiled code the address of a map element for an integer or string key, and builds lists
 * of keys and values from maps. A handle is made at the first creating access, and at that moment
 * fixes how its elements are stored: in the cell, or in a separate block the cell points to.
 * Creating lookups go through the handle to one of its two key spaces and then to the element's
 * address. Reads that miss mostly get one shared zeroed buffer instead. Listing and dumping walk
 * both key spaces, integer keys first.
 */
#include "objects/core/map_support.h"

#include <cstring>
#include <new>

#include <gc/gc.h>

#include "script/map_walk.h"
#include "support/memory.h"
#include "support/number_text.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

constexpr const char* kSourceFile = "objects\\map_support";


// The dummy that absent keys read: wide enough for the widest value type.
alignas(16) unsigned char dummyElement[128];

// Clears at least 8 bytes and at most the whole buffer: size 0 clears 8, size 36 clears 36. The
// buffer is shared, so anything written through an earlier result may be wiped by the next miss;
// callers must not keep the address.
void* zeroedDummy(uint32_t size) {
  std::memset(dummyElement, 0, size > sizeof(dummyElement) ? sizeof(dummyElement) : (size < 8 ? 8 : size));
  return dummyElement;
}

template <typename Map>
Map* newKeyMap() {
  void* memory = trackedNew(sizeof(Map), kSourceFile);
  return memory != nullptr ? new (memory) Map() : nullptr;
}

// Separates the two out-of-line kinds. A wide value is addressed by its block, while an array
// element is addressed by the cell holding the block's pointer.
bool isWideValue(const MapHandle& map) { return map.outOfLine && wideValueSize(map.elementType) != 0; }

// The address handed to compiled code for an entry's cell.
void* elementAddress(const MapHandle& map, MapCell& cell) {
  if (!map.outOfLine) return &cell;
  // The block is made on first access rather than with the entry, so a cell whose pointer is still
  // null is valid.
  if (cell.pointer == nullptr) cell.pointer = trackedNew(map.elementSize, kSourceFile);
  return isWideValue(map) ? cell.pointer : static_cast<void*>(&cell);
}

// A key space is made with its first key: a map of string keys only (a
// row, a record) carries nothing for integer keys, and a list nothing for
// string keys.
template <typename Map>
Map* keyMap(Map*& slot) {
  // When the allocation fails the slot stays null, so callers must check the result; a later call
  // tries again.
  if (slot == nullptr) slot = newKeyMap<Map>();
  return slot;
}

// The unnamed key parameter only selects the overload, which lets indexCreate serve both key types
// with one body.
IntegerKeyMap* keyMapFor(MapHandle& map, int32_t) { return keyMap(map.integerMap); }
StringKeyMap* keyMapFor(MapHandle& map, const ScriptString*) { return keyMap(map.stringMap); }

// Compiled code reaches keys below the handle's copy of the capacity
// itself; out-of-line elements always come through here.
void noteDenseCapacity(MapHandle& map) {
  if (!map.outOfLine && map.integerMap != nullptr) map.denseCapacity = map.integerMap->denseLayout()->capacity;
}

template <typename Key>
void* indexCreate(MapHandle** map, int32_t elementType, Key key) {
  MapHandle* handle = mapCreate(map, elementType);
  if (handle == nullptr) return zeroedDummy(wideValueSize(elementType));
  auto* keys = keyMapFor(*handle, key);
  if (keys == nullptr) return zeroedDummy(handle->elementSize);
  MapCell& cell = keys->cell(key);
  // Must follow cell(), which may add a dense chunk: key 0 in a fresh map raises the capacity from
  // 0 to 16, and the handle's copy has to follow.
  noteDenseCapacity(*handle);
  return elementAddress(*handle, cell);
}

MapCell* presentCell(const MapHandle& map, int32_t key) {
  return map.integerMap == nullptr ? nullptr : map.integerMap->find(key);
}
MapCell* presentCell(const MapHandle& map, const ScriptString* key) {
  return map.stringMap == nullptr ? nullptr : map.stringMap->find(key);
}

size_t integerEntries(const MapHandle& map) { return map.integerMap == nullptr ? 0 : map.integerMap->size(); }
size_t stringEntries(const MapHandle& map) { return map.stringMap == nullptr ? 0 : map.stringMap->size(); }

// Visits the integer keys' cells, then the string keys' cells, in key order.
template <typename IntegerVisit, typename StringVisit>
void forEachEntry(const MapHandle& map, IntegerVisit&& onInteger, StringVisit&& onString) {
  if (map.integerMap != nullptr) {
    for (const auto& [key, cell] : *map.integerMap) onInteger(key, cell);
  }
  if (map.stringMap != nullptr) {
    for (const auto& [key, cell] : *map.stringMap) onString(key, cell);
  }
}

// Reads without adding an entry, except for array elements. A zeroed dummy cell would hold a null
// pointer instead of an array, so a missing array element is created, and with it the map if there
// is none. Such a read can therefore raise mapLength.
template <typename Key>
void* indexRead(MapHandle** map, int32_t elementType, Key key) {
  uint32_t size = 0;
  MapHandle* handle = map != nullptr ? *map : nullptr;
  if (handle == nullptr) {
    if (mapStorageOf(elementType, &size) == MapStorage::outOfLineArray) return indexCreate(map, elementType, key);
    return zeroedDummy(size);
  }
  if (MapCell* cell = presentCell(*handle, key)) return elementAddress(*handle, *cell);
  if (handle->outOfLine && !isWideValue(*handle)) return indexCreate(map, elementType, key);
  return zeroedDummy(handle->elementSize);
}

// The casts take the cell's low bits in the element's own width: low byte 0xFF prints as 255 for
// uint8 and as -1 for int8.
ScriptString* cellText(TypeCode elementType, const MapCell& cell) {
  switch (elementType) {
    // Each element prints as its own type's value (signed ones sign-extended).
    case kTypeBool:
    case kTypeUint8: return scriptStringFromInt64(static_cast<uint8_t>(cell.integer));
    case kTypeUint16: return scriptStringFromInt64(static_cast<uint16_t>(cell.integer));
    case kTypeUint32: return scriptStringFromInt64(static_cast<uint32_t>(cell.integer));
    case kTypeUint64: return scriptStringFromStdString(formatUint64(cell.unsignedInteger));
    case kTypeInt8: return scriptStringFromInt64(static_cast<int8_t>(cell.integer));
    case kTypeInt16: return scriptStringFromInt64(static_cast<int16_t>(cell.integer));
    case kTypeInt32: return scriptStringFromInt64(static_cast<int32_t>(cell.integer));
    case kTypeInt64: return scriptStringFromInt64(cell.integer);
    case kTypeReal32:
      return scriptStringFromReal(cell.real32);
    case kTypeReal64:
      // Narrowed to float first, so the text has float precision: 16777217.0 is printed from
      // 16777216.
      return scriptStringFromReal(static_cast<float>(cell.real64));
    case kTypeString:
      return copyScriptString(static_cast<const ScriptString*>(cell.pointer));
    default:
      return nullptr;
  }
}

// The compiler's dumps read maps through this walker (they sit below the
// runtime library and cannot see its containers).
size_t countEntries(const MapHandleLayout* layout) {
  const auto* map = reinterpret_cast<const MapHandle*>(layout);
  return integerEntries(*map) + stringEntries(*map);
}

void walkEntries(const MapHandleLayout* layout, const MapEntryVisitor& visit) {
  const auto* map = reinterpret_cast<const MapHandle*>(layout);
  // The key's flag tells the visitor which half counts: true for the string, false for the
  // integer.
  forEachEntry(
      *map, [&](int32_t key, const MapCell& cell) { visit(MapEntryKey{false, key, nullptr}, cell); },
      [&](const ScriptString* key, const MapCell& cell) { visit(MapEntryKey{true, 0, key}, cell); });
}

// Initialising this constant is what installs the walker; its value carries nothing.
const bool walkerInstalled = [] {
  installMapWalker(MapWalker{&countEntries, &walkEntries});
  return true;
}();

}  // namespace

uint32_t wideValueSize(TypeCode code) {
  switch (code) {
    case kTypeVec3: return sizeof(Vec3Layout);
    case kTypeVec4:
    case kTypeQuat: return sizeof(Vec4Layout);
    case kTypeMat3: return sizeof(Mat3Layout);
    case kTypeMat4: return sizeof(Mat4Layout);
    case kTypeVertex: return sizeof(VertexLayout);
    case kTypeVec3Track: return sizeof(Vec3TrackLayout);
    case kTypeQuatTrack: return sizeof(QuatTrackLayout);
    case kTypeBoneWeight: return sizeof(BoneWeightLayout);
    default: return 0;
  }
}

// Wide values are tried first, then the registered array sizes. Without that service, or when it
// answers 0, the element lives in the cell and the size is left at 0.
MapStorage mapStorageOf(TypeCode elementType, uint32_t* size) {
  *size = wideValueSize(elementType);
  if (*size != 0) return MapStorage::outOfLineValue;
  if (ArrayElementSizes* sizes = services().find<ArrayElementSizes>()) {
    *size = sizes->elementSize(elementType);
    if (*size != 0) return MapStorage::outOfLineArray;
  }
  return MapStorage::inCell;
}

MapHandle* mapCreate(MapHandle** map, int32_t elementType) {
  if (map == nullptr) return nullptr;
  // An existing map keeps the element type and storage it was made with; the type passed in is
  // ignored.
  if (*map != nullptr) return *map;
  auto* handle = static_cast<MapHandle*>(trackedNew(sizeof(MapHandle), kSourceFile));
  if (handle == nullptr) return nullptr;
  handle->elementType = elementType;
  uint32_t size = 0;
  handle->outOfLine = mapStorageOf(elementType, &size) != MapStorage::inCell;
  handle->elementSize = handle->outOfLine ? size : 0;
  handle->denseCapacity = 0;
  handle->integerMap = nullptr;
  handle->stringMap = nullptr;
  *map = handle;
  return handle;
}

void* i32IndexCreate(MapHandle** map, int32_t elementType, int32_t key) { return indexCreate(map, elementType, key); }

void* strIndexCreate(MapHandle** map, int32_t elementType, const ScriptString* key) {
  return indexCreate(map, elementType, key);
}

// No dense capacity is noted here, since string keys never touch the dense part. When the text is
// already present, its entry is returned and the given string is not stored.
void* strIndexCreateOnSharedKey(MapHandle** map, int32_t elementType, const ScriptString* key) {
  MapHandle* handle = mapCreate(map, elementType);
  if (handle == nullptr) return zeroedDummy(wideValueSize(elementType));
  StringKeyMap* keys = keyMap(handle->stringMap);
  if (keys == nullptr) return zeroedDummy(handle->elementSize);
  return elementAddress(*handle, keys->cellOnSharedKey(key));
}

void* i32Index(MapHandle** map, int32_t elementType, int32_t key) {
  return indexRead<int32_t>(map, elementType, key);
}

void* strIndex(MapHandle** map, int32_t elementType, const ScriptString* key) {
  return indexRead<const ScriptString*>(map, elementType, key);
}

int32_t mapLength(const MapHandle* map) {
  if (map == nullptr) return 0;
  return static_cast<int32_t>(integerEntries(*map) + stringEntries(*map));
}

void mapClear(MapHandle* map) {
  if (map == nullptr) return;
  // The key map's clear drops its chunks, so the handle's copy must return to 0 too, or compiled
  // code would still reach for keys below the old capacity.
  map->denseCapacity = 0;
  if (map->integerMap != nullptr) map->integerMap->clear();
  if (map->stringMap != nullptr) map->stringMap->clear();
}

// Keys 2, -1 and "a" give "-1", "2", "a". The list is made by its first append, so an empty map
// yields null, as a null map does.
MapHandle* mapKeys(const MapHandle* map) {
  if (map == nullptr) return nullptr;
  MapHandle* keys = nullptr;
  forEachEntry(
      *map, [&](int32_t key, const MapCell&) { appendString(&keys, scriptStringFromInt32(key)); },
      [&](const ScriptString* key, const MapCell&) { appendString(&keys, copyScriptString(key)); });
  return keys;
}

MapHandle* mapValues(const MapHandle* map) {
  if (map == nullptr) return nullptr;
  // Admits just the types cellText can print, so its null default is not reached from here.
  switch (map->elementType) {
    case kTypeBool: case kTypeUint8: case kTypeUint16: case kTypeUint32: case kTypeUint64:
    case kTypeInt8: case kTypeInt16: case kTypeInt32: case kTypeInt64:
    case kTypeReal32: case kTypeReal64: case kTypeString:
      break;
    default:
      return nullptr;
  }
  MapHandle* values = nullptr;
  const auto text = [&](auto, const MapCell& cell) { appendString(&values, cellText(map->elementType, cell)); };
  forEachEntry(*map, text, text);
  return values;
}

int32_t integerKeyCount(const MapHandle* map) {
  return map == nullptr ? 0 : static_cast<int32_t>(integerEntries(*map));
}

// Uses the count of integer keys as the next key, so the list must hold exactly keys 0 to n-1:
// with 0, 1, 2 the next is 3, but with 0 and 2 it would be the occupied 2. The element type must
// not be a wide value, whose address is its block and not the cell. A null *list starts a new one
// at key 0.
void appendPointer(MapHandle** list, TypeCode elementType, void* value) {
  const int32_t key = integerKeyCount(*list);
  auto* cell = static_cast<MapCell*>(i32IndexCreate(list, elementType, key));
  cell->pointer = value;
}

// Stores the pointer itself without copying the text, which is why mapKeys passes copies.
void appendString(MapHandle** list, ScriptString* value) { appendPointer(list, kTypeString, value); }

MapHandle* stringList(const std::vector<ScriptString*>& items) {
  MapHandle* list = nullptr;
  for (ScriptString* item : items) appendString(&list, item);
  return list;
}

MapHandle* pointerList(TypeCode elementType, const std::vector<void*>& items) {
  MapHandle* list = nullptr;
  for (void* item : items) appendPointer(&list, elementType, item);
  return list;
}

// Returns the raw cell, or null when absent, and never creates anything. For out-of-line elements
// the cell holds the block's pointer, not the value.
const MapCell* findCell(const MapHandle* map, int32_t key) {
  return map == nullptr ? nullptr : presentCell(*map, key);
}

const MapCell* findCell(const MapHandle* map, const ScriptString* key) {
  return map == nullptr ? nullptr : presentCell(*map, key);
}

}  // namespace quarix
