/* Map insert, update and lookup with string keys. Argument: operations. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define KEYS 50021

/* Open addressing with linear probing over owned key copies; the table
 * doubles at half full. */
typedef struct {
  /* A null key marks a free slot, so no separate flags are kept. */
  char** keys;
  int32_t* values;
  size_t capacity, count;
} TextMap;

static uint32_t hashText(const char* text) {
  uint32_t hash = 2166136261u;
  /* The cast keeps bytes above 127 from being sign-extended where char is signed; the product
     wraps modulo 2^32. */
  for (; *text; text++) hash = (hash ^ (unsigned char)*text) * 16777619u;
  return hash;
}

/* Needs a power-of-two capacity for the mask and at least one free slot, or a search for an absent
   key would not end. */
static size_t slotOf(const TextMap* map, const char* key) {
  size_t slot = hashText(key) & (map->capacity - 1);
  while (map->keys[slot] && strcmp(map->keys[slot], key) != 0) slot = (slot + 1) & (map->capacity - 1);
  return slot;
}

static void initMap(TextMap* map, size_t capacity) {
  map->keys = calloc(capacity, sizeof *map->keys);
  map->values = calloc(capacity, sizeof *map->values);
  map->capacity = capacity;
  map->count = 0;
}

static void grow(TextMap* map) {
  TextMap bigger;
  initMap(&bigger, map->capacity * 2);
  for (size_t i = 0; i < map->capacity; i++) {
    if (!map->keys[i]) continue;
    size_t slot = slotOf(&bigger, map->keys[i]);
    /* The strings move to the new table by pointer, so only the old arrays are freed below. */
    bigger.keys[slot] = map->keys[i];
    bigger.values[slot] = map->values[i];
  }
  bigger.count = map->count;
  free(map->keys);
  free(map->values);
  *map = bigger;
}

static int32_t* valueFor(TextMap* map, const char* key) {
  size_t slot = slotOf(map, key);
  if (!map->keys[slot]) {
    if (2 * (map->count + 1) > map->capacity) {
      grow(map);
      /* The slot found before growing belongs to the freed arrays. */
      slot = slotOf(map, key);
    }
    /* Copied because main rewrites the same buffer for the next key. */
    map->keys[slot] = strdup(key);
    map->values[slot] = 0;
    map->count++;
  }
  return &map->values[slot];
}

static int32_t lookup(const TextMap* map, const char* key) {
  size_t slot = slotOf(map, key);
  return map->keys[slot] ? map->values[slot] : 0;
}

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  TextMap m;
  initMap(&m, 16);
  char key[24];
  for (int i = 0; i < n; i++) {
    snprintf(key, sizeof key, "k%d", (i * 31) % KEYS);
    *valueFor(&m, key) += i % 1000;
  }
  long long check = 0;
  /* About one lookup in four misses. */
  for (int i = 0; i < n; i++) {
    /* Keys from k50021 to k65535 were never inserted: i = 3000 gives 51000, a miss that adds 0. */
    snprintf(key, sizeof key, "k%d", (i * 17) % 65536);
    check += lookup(&m, key);
  }
  printf("maps_str %lld %zu\n", check, m.count);
  return 0;
}
