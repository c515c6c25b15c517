#pragma once
// Script maps: one container with two key spaces, signed 32-bit integer
// keys and string keys. Compiled code reaches an element only through the
// index natives, which hand out the address of the element's storage; a map
// variable stays null until the first access that has to create an entry.
//
// Storage of an element, by its type:
//  - 8 bytes or less (numbers, bool, strings, maps, objects, var boxes):
//    in the entry's 8-byte cell; the index natives return the cell.
//  - a reference to a fixed array (the compiler passes the pointer type of
//    the array type): the cell holds the address of a separate zeroed block
//    of the array's size; the natives return the cell, which the compiled
//    code reads as the array reference.
//  - a value type wider than 8 bytes (vec3, vec4, quat, mat3, mat4, vertex,
//    the track keys, bone_weight): stored out of line as well, but the
//    natives return the block itself, so the element is read and written in
//    place at the returned address.
// Reading an absent key never inserts (except for array elements); it hands
// out a zeroed process-wide dummy of the element's width.

#include <cstdint>
#include <map>
#include <vector>

#include <gc/gc_allocator.h>

#include "script/record_layouts.h"
#include "script/type_code.h"
#include "objects/core/map_index.h"
#include "script/script_string.h"

namespace quarix {

// How an element is stored, decided once when the handle is made.
enum class MapStorage : uint8_t { inCell = 0, outOfLineArray = 1, outOfLineValue = 2 };

struct MapHandle {
  int32_t elementType;
  bool outOfLine;        // arrays and wide values
  uint32_t elementSize;  // byte size of an out-of-line element, else 0
  uint32_t denseCapacity;     // integerMap's dense capacity for in-cell elements, else 0
  IntegerKeyMap* integerMap;  // null until the first integer key
  StringKeyMap* stringMap;    // null until the first string key
};
static_assert(sizeof(MapHandle) == sizeof(MapHandleLayout));
static_assert(offsetof(MapHandle, elementType) == offsetof(MapHandleLayout, elementType));
static_assert(offsetof(MapHandle, outOfLine) == offsetof(MapHandleLayout, outOfLine));
static_assert(offsetof(MapHandle, elementSize) == offsetof(MapHandleLayout, elementSize));
static_assert(offsetof(MapHandle, denseCapacity) == offsetof(MapHandleLayout, denseCapacity));
static_assert(offsetof(MapHandle, integerMap) == offsetof(MapHandleLayout, integerMap));
static_assert(offsetof(MapHandle, stringMap) == offsetof(MapHandleLayout, stringMap));

// The byte size of a basic value type wider than a cell; 0 for the others.
uint32_t wideValueSize(TypeCode code);

// For element codes that only the code generator can size: the byte size of
// the fixed array that a pointer type refers to, 0 when the code is not a
// pointer to an array. The runtime host installs the query of the layer that
// runs (through Types::isPointer, componentType, isArray and typeSize).
class ArrayElementSizes {
public:
  virtual ~ArrayElementSizes() = default;
  virtual uint32_t elementSize(TypeCode code) = 0;
};

// The storage for an element code.
MapStorage mapStorageOf(TypeCode elementType, uint32_t* size);

// Makes the handle when the variable is null; a non-null variable is kept.
MapHandle* mapCreate(MapHandle** map, int32_t elementType);

// The natives.
void* i32IndexCreate(MapHandle** map, int32_t elementType, int32_t key);
void* strIndexCreate(MapHandle** map, int32_t elementType, const ScriptString* key);
void* i32Index(MapHandle** map, int32_t elementType, int32_t key);
void* strIndex(MapHandle** map, int32_t elementType, const ScriptString* key);
// strIndexCreate for natives that fill many maps with the same keys: a new
// entry keys on `key` itself, not on a copy, so the caller must never change
// or release that string afterwards.
void* strIndexCreateOnSharedKey(MapHandle** map, int32_t elementType, const ScriptString* key);
int32_t mapLength(const MapHandle* map);
void mapClear(MapHandle* map);
MapHandle* mapKeys(const MapHandle* map);
MapHandle* mapValues(const MapHandle* map);

// Lists made by natives: elements under keys 0 .. n-1; no items gives null.
// The element code of a list of maps (rows of csv) and of object lists.
inline constexpr TypeCode kNestedMapElement = kTypeMap;
inline constexpr TypeCode kObjectElement = kClassObjectPointer;

// Appends at key length(list) (the list's integer keys are 0 .. n-1).
void appendString(MapHandle** list, ScriptString* value);
void appendPointer(MapHandle** list, TypeCode elementType, void* value);
MapHandle* stringList(const std::vector<ScriptString*>& items);
MapHandle* pointerList(TypeCode elementType, const std::vector<void*>& items);

// Reading for natives and tests: the cell of a key, null when absent.
const MapCell* findCell(const MapHandle* map, int32_t key);
const MapCell* findCell(const MapHandle* map, const ScriptString* key);
int32_t integerKeyCount(const MapHandle* map);

}  // namespace quarix
