// Bytes of collected heap per script map, by shape: what a program holding
// many small maps (rows of a select, records) pays for each. Makes many
// maps of one shape (the key strings made beforehand) and prints the mean
// growth of the live heap after a full collection, with all of them kept.
//   quarix_map_bytes [MAPS]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gc/gc.h>

#include "objects/core/map_support.h"
#include "support/memory.h"
#include "support/text_encoding.h"

namespace {

using namespace quarix;

ScriptString* text(const std::string& utf8) {
  ScriptString* s = newScriptString();
  s->assign(utf8ToWide(utf8.data(), utf8.size()));
  return s;
}

size_t liveBytes() {
  GC_gcollect();
  return GC_get_heap_size() - GC_get_free_bytes();
}

struct Shape {
  const char* name;
  int stringKeys;
  int integerKeys;
};

constexpr Shape kShapes[] = {
    {"empty (cleared after one key)", 0, 0},
    {"1 string key", 1, 0},
    {"5 string keys", 5, 0},
    {"3 integer keys 0..2", 0, 3},
    {"20 integer keys 0..19", 0, 20},
};

}  // namespace

int main(int argc, char** argv) {
  gcInit();
  const int maps = argc > 1 ? std::atoi(argv[1]) : 20000;
  // The keys and maps are kept in collected blocks (the collector does not
  // scan the C++ heap), so none is reclaimed while the next ones are counted.
  auto** keys = static_cast<ScriptString**>(GC_MALLOC(sizeof(ScriptString*) * 5));
  for (int i = 0; i < 5; ++i) keys[i] = text("column" + std::to_string(i));
  auto** kept = static_cast<MapHandle**>(GC_MALLOC(sizeof(MapHandle*) * static_cast<size_t>(maps)));
  for (const Shape& shape : kShapes) {
    std::memset(kept, 0, sizeof(MapHandle*) * static_cast<size_t>(maps));
    const size_t before = liveBytes();
    for (int m = 0; m < maps; ++m) {
      MapHandle** map = &kept[m];
      if (shape.stringKeys == 0 && shape.integerKeys == 0) {
        strIndexCreate(map, kTypeInt32, keys[0]);
        mapClear(*map);
      }
      for (int k = 0; k < shape.stringKeys; ++k) *static_cast<int32_t*>(strIndexCreate(map, kTypeInt32, keys[k])) = k;
      for (int k = 0; k < shape.integerKeys; ++k) *static_cast<int32_t*>(i32IndexCreate(map, kTypeInt32, k)) = k;
    }
    const size_t bytes = liveBytes() - before;
    std::printf("%-32s %8.1f bytes per map (%d entries)\n", shape.name, static_cast<double>(bytes) / maps,
                mapLength(kept[0]));
  }
  return 0;
}
