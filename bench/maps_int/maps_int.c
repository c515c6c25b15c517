/* Map insert, update and lookup with integer keys. Argument: operations. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* 31 shares no factor with 50021, so the first 50021 passes of main's insert loop each make a new
   key and later ones update. */
#define KEYS 50021

/* Open addressing with linear probing; the table doubles at half full. */
typedef struct {
  int32_t* keys;
  int32_t* values;
  uint8_t* used;
  size_t capacity, count;
} IntMap;

/* The slot holding the key, or the free one where it belongs. The mask needs a power-of-two
   capacity, and the loop needs a free slot to stop. At capacity 16, keys 3 and 19 both start at
   slot 3, so the second lands in 4. */
static size_t slotOf(const IntMap* map, int32_t key) {
  size_t slot = ((uint32_t)key * 2654435761u) & (map->capacity - 1);
  while (map->used[slot] && map->keys[slot] != key) slot = (slot + 1) & (map->capacity - 1);
  return slot;
}

static void initMap(IntMap* map, size_t capacity) {
  map->keys = calloc(capacity, sizeof *map->keys);
  map->values = calloc(capacity, sizeof *map->values);
  map->used = calloc(capacity, 1);
  map->capacity = capacity;
  map->count = 0;
}

/* Entries are placed again because the mask changes with the capacity. Pointers from valueFor are
   dead afterwards. */
static void grow(IntMap* map) {
  IntMap bigger;
  initMap(&bigger, map->capacity * 2);
  for (size_t i = 0; i < map->capacity; i++) {
    if (!map->used[i]) continue;
    size_t slot = slotOf(&bigger, map->keys[i]);
    bigger.used[slot] = 1;
    bigger.keys[slot] = map->keys[i];
    bigger.values[slot] = map->values[i];
  }
  bigger.count = map->count;
  free(map->keys);
  free(map->values);
  free(map->used);
  *map = bigger;
}

static int32_t* valueFor(IntMap* map, int32_t key) {
  size_t slot = slotOf(map, key);
  if (!map->used[slot]) {
    /* At capacity 16 the eighth key fits (2 * 8 = 16) and the ninth (18) doubles the table. */
    if (2 * (map->count + 1) > map->capacity) {
      grow(map);
      slot = slotOf(map, key);
    }
    map->used[slot] = 1;
    map->keys[slot] = key;
    map->values[slot] = 0;
    map->count++;
  }
  return &map->values[slot];
}

/* A missing key reads as 0 and is not inserted, so count stays. */
static int32_t lookup(const IntMap* map, int32_t key) {
  size_t slot = slotOf(map, key);
  return map->used[slot] ? map->values[slot] : 0;
}

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  IntMap m;
  initMap(&m, 16);
  for (int i = 0; i < n; i++) *valueFor(&m, (i * 31) % KEYS) += i % 1000;
  long long check = 0;
  /* About one lookup in four misses. */
  for (int i = 0; i < n; i++) check += lookup(&m, (i * 17) % 65536);
  printf("maps_int %lld %zu\n", check, m.count);
  return 0;
}
