/*
 * Exercises the script map through its public calls: the create calls make an entry and return the
 * address of its value, the index calls look one up, and findCell returns the raw cell or null.
 * Integer and string keys form two spaces under one handle, so several tests fill both or fill one
 * and question the other. A map starts as a null variable that the first create call replaces.
 * Values are written through the returned addresses, and later checks depend on those addresses
 * staying put while the map grows. Expected orders are compared through text listings or by
 * walking the integer space.
 */
#include "objects/core/map_support.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_helpers.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

using test::str;
using test::utf8;

// gcInit runs before each test body, ahead of the strings and maps the body makes.
class MapSupportTest : public ::testing::Test {
protected:
  void SetUp() override { gcInit(); }
  // One test installs a service object that lives on its own stack. Resetting the slot after each
  // test keeps that pointer from reaching the next one.
  void TearDown() override { services().install<ArrayElementSizes>(nullptr); }

  // Joins a list's texts as "[a][b]", so order, count and empty texts show in one comparison. The
  // list must hold strings under the keys 0 to count - 1 without a gap: findCell returns null for
  // an absent key, and the result is dereferenced unchecked.
  static std::string texts(const MapHandle* list) {
    std::string text;
    for (int32_t key = 0; key < integerKeyCount(list); ++key) {
      const MapCell* cell = findCell(list, key);
      text += "[" + utf8(static_cast<const ScriptString*>(cell->pointer)) + "]";
    }
    return text;
  }
};

TEST_F(MapSupportTest, ReadingNeverInserts) {
  MapHandle* map = nullptr;
  // A lookup on a null map still returns a readable zeroed cell, so script code can read any key
  // without a null check.
  auto* cell = static_cast<int32_t*>(i32Index(&map, kTypeInt32, 5));
  EXPECT_EQ(*cell, 0);
  EXPECT_EQ(map, nullptr) << "the variable stays null";
  EXPECT_EQ(mapLength(map), 0);
  *static_cast<int32_t*>(i32IndexCreate(&map, kTypeInt32, 1)) = 7;
  *static_cast<int32_t*>(i32Index(&map, kTypeInt32, 9)) = 99;  // a store through the dummy is lost
  // The 99 stored through the previous miss must not show up here, so a miss has to hand out a
  // cell that reads zero again. The real entry under key 1 keeps its 7.
  EXPECT_EQ(*static_cast<int32_t*>(i32Index(&map, kTypeInt32, 9)), 0);
  EXPECT_EQ(*static_cast<int32_t*>(i32Index(&map, kTypeInt32, 1)), 7);
  EXPECT_EQ(mapLength(map), 1);
}

// Integer 3 and text "3" are two entries, not one key in two spellings, hence a length of 2 before
// the empty key is added.
TEST_F(MapSupportTest, TwoKeySpaces) {
  MapHandle* map = nullptr;
  *static_cast<int32_t*>(i32IndexCreate(&map, kTypeInt32, 3)) = 1;
  *static_cast<int32_t*>(strIndexCreate(&map, kTypeInt32, str("3"))) = 2;
  EXPECT_EQ(mapLength(map), 2);
  *static_cast<int32_t*>(strIndexCreate(&map, kTypeInt32, nullptr)) = 5;
  EXPECT_EQ(*static_cast<int32_t*>(strIndex(&map, kTypeInt32, str(""))), 5) << "null and empty are one key";
  // mapKeys turns integer keys into text, so both entries print as [3] and only their position
  // tells them apart.
  EXPECT_EQ(texts(mapKeys(map)), "[3][][3]") << "integer keys first, the empty key first among strings";
}

// Keys are made out of order on purpose. Integers sort by value, while strings sort by code unit:
// "B" (0x42) comes before "a" (0x61), and "a" before the longer "ab".
TEST_F(MapSupportTest, KeyOrder) {
  MapHandle* map = nullptr;
  for (int32_t key : {-1, 10, 2}) i32IndexCreate(&map, kTypeInt32, key);
  for (const char* key : {"b", "B", "ab", "a"}) strIndexCreate(&map, kTypeInt32, str(key));
  EXPECT_EQ(texts(mapKeys(map)), "[-1][2][10][B][a][ab][b]");
}

// Many keys, as the lookup index grows: every entry keeps its address, is
// found again in both key spaces, keys stay in order and a cleared map
// finds nothing until entries are made again. Multiples of large powers of
// two are among the keys, as are negative ones.
TEST_F(MapSupportTest, ManyKeysKeepTheirCells) {
  MapHandle* map = nullptr;
  std::vector<int32_t*> cells;
  std::vector<int32_t*> textCells;
  constexpr int32_t kCount = 5000;
  for (int32_t i = 0; i < kCount; ++i) {
    // Even i gives a positive key and odd i a negative one: 3 becomes -3072 and 4 becomes 4096.
    // All keys have ten zero low bits, so an index that used just those bits would put every key
    // in one place. The largest magnitude, 4999 * 1024 = 5118976, fits an int32_t.
    const int32_t key = (i % 2 == 0 ? i : -i) * 1024;
    cells.push_back(static_cast<int32_t*>(i32IndexCreate(&map, kTypeInt32, key)));
    *cells.back() = i;
    // String entries are made in step with the integer ones, so both spaces grow together, and
    // they hold -i to tell a text cell from the integer cell of the same round.
    textCells.push_back(static_cast<int32_t*>(strIndexCreate(&map, kTypeInt32, str(("k" + std::to_string(i)).c_str()))));
    *textCells.back() = -i;
  }
  EXPECT_EQ(mapLength(map), 2 * kCount);
  for (int32_t i = 0; i < kCount; ++i) {
    const int32_t key = (i % 2 == 0 ? i : -i) * 1024;
    // Compares addresses, not only values: callers may hold on to a cell's address, so growth of
    // the index must not move entries.
    ASSERT_EQ(i32Index(&map, kTypeInt32, key), cells[i]) << key;
    ASSERT_EQ(*cells[i], i);
    ASSERT_EQ(strIndex(&map, kTypeInt32, str(("k" + std::to_string(i)).c_str())), textCells[i]) << i;
    ASSERT_EQ(*textCells[i], -i);
  }
  // 3 is no multiple of 1024 and "k-1" was never made, so both lookups must end in a miss even in
  // a crowded index.
  EXPECT_EQ(*static_cast<int32_t*>(i32Index(&map, kTypeInt32, 3)), 0) << "absent";
  EXPECT_EQ(*static_cast<int32_t*>(strIndex(&map, kTypeInt32, str("k-1"))), 0) << "absent";
  int32_t previous = INT32_MIN;
  // The strict comparison rejects duplicates as well as disorder. INT32_MIN works as the start
  // because the smallest key here is -5118976.
  for (const auto& [key, cell] : *map->integerMap) {
    ASSERT_LT(previous, key);
    previous = key;
  }
  mapClear(map);
  EXPECT_EQ(mapLength(map), 0);
  EXPECT_EQ(*static_cast<int32_t*>(i32Index(&map, kTypeInt32, 0)), 0);
  EXPECT_EQ(*static_cast<int32_t*>(strIndex(&map, kTypeInt32, str("k0"))), 0);
  *static_cast<int32_t*>(i32IndexCreate(&map, kTypeInt32, 0)) = 4;
  EXPECT_EQ(*static_cast<int32_t*>(i32Index(&map, kTypeInt32, 0)), 4);
  // Only the key made after the clear counts; the two reads before it added nothing.
  EXPECT_EQ(mapLength(map), 1);
}

// Integer key patterns that move entries between the array part (dense keys
// from 0) and the hash index: every key made is found at its first address,
// keys never made are absent (also inside the array part's range), and the
// keys stay in order.
TEST_F(MapSupportTest, KeyPatternsAcrossTheArrayPart) {
  struct Pattern {
    const char* name;
    std::vector<int32_t> keys;
  };
  // Builds count keys from first in steps of step: range(2999, 3000, -1) runs from 2999 down to 0.
  auto range = [](int32_t first, int32_t count, int32_t step) {
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < count; ++i) keys.push_back(first + i * step);
    return keys;
  };
  // The first list is taken by value, so the caller's vector is not changed when the second is
  // appended.
  auto joined = [](std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<int32_t> strided;  // every key below 50021, reached with a stride of 31
  // 31 and 50021 share no factor, so each residue turns up exactly once: i = 1613 gives 50003, and
  // i = 1614 wraps round to 13.
  for (int32_t i = 0; i < 50021; ++i) strided.push_back(static_cast<int32_t>((int64_t{i} * 31) % 50021));
  // No pattern may repeat a key, because the entry count is later compared with the number of keys
  // listed. The last pattern holds both ends of the int32_t range, which the order check below has
  // to allow for.
  const Pattern patterns[] = {
      {"ascending from 0", range(0, 3000, 1)},
      {"descending to 0", range(2999, 3000, -1)},
      {"strided over a dense range", strided},
      {"every other key", range(0, 3000, 2)},
      {"sparse large keys", range(1 << 20, 500, 1 << 10)},
      {"dense, then beyond the array", joined(range(0, 1000, 1), range(1000, 3000, 1))},
      {"dense with negatives and extremes", joined(range(-500, 1000, 1), {INT32_MAX, INT32_MIN, 1 << 30})},
  };
  for (const Pattern& pattern : patterns) {
    MapHandle* map = nullptr;
    std::vector<int32_t*> cells;
    for (int32_t key : pattern.keys) {
      // cells runs parallel to pattern.keys, so cells[i] is the first address of keys[i]. The
      // value stored is the key with some bits flipped, which differs from key to key and exposes
      // a cell handed to the wrong key.
      cells.push_back(static_cast<int32_t*>(i32IndexCreate(&map, kTypeInt32, key)));
      *cells.back() = key ^ 0x5A5A;
    }
    ASSERT_EQ(integerKeyCount(map), static_cast<int32_t>(pattern.keys.size())) << pattern.name;
    for (size_t i = 0; i < pattern.keys.size(); ++i) {
      const int32_t key = pattern.keys[i];
      // For int32 elements the create call returns the cell itself, which is why its address can
      // be compared with findCell's result.
      ASSERT_EQ(findCell(map, key), reinterpret_cast<const MapCell*>(cells[i])) << pattern.name << ": " << key;
      ASSERT_EQ(*cells[i], key ^ 0x5A5A) << pattern.name << ": " << key;
    }
    // Some of these keys do belong to some patterns, such as 1 in the ascending one or 4001 in the
    // strided one, so the check skips a key the current pattern made.
    for (int32_t absent : {1, 3, 4001, 1 << 21, -501, INT32_MAX - 1}) {
      if (std::find(pattern.keys.begin(), pattern.keys.end(), absent) != pattern.keys.end()) continue;
      ASSERT_EQ(findCell(map, absent), nullptr) << pattern.name << ": " << absent;
    }
    int32_t previous = INT32_MIN;
    // One pattern contains INT32_MIN, so no int32_t lies below the first key. The flag lets the
    // first entry pass without a comparison.
    bool first = true;
    for (const auto& [key, cell] : *map->integerMap) {
      if (!first) {
        ASSERT_LT(previous, key) << pattern.name;
      }
      previous = key;
      first = false;
    }
  }
}

// The dense part (keys 0 .. n-1 stored inline) beside the tree: holes stay
// absent and unlisted, negative keys and keys past the dense part keep
// their order around it, a key first made in the tree stays at its first
// address while the dense part grows up to it, and clearing (the one way
// entries leave a map) empties both parts, after which the map fills again.
TEST_F(MapSupportTest, DensePartWithHolesNegativeKeysAndClearing) {
  // keys are made in the order given, and holes lists keys that must stay absent although some of
  // them lie between or next to real ones.
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    std::vector<int32_t> holes;
  };
  std::vector<int32_t> appended;
  for (int32_t i = 0; i < 5000; ++i) appended.push_back(i);
  std::vector<int32_t> withHoles;
  for (int32_t i = 0; i < 5000; ++i) {
    // Leaves out 1, 4, 7 and so on. The holes checked for this case all leave remainder 1,
    // including 2998 and 4999.
    if (i % 3 != 1) withHoles.push_back(i);
  }
  std::vector<int32_t> sparseFirst = {100, 70000, -3};
  // Key 100 was already made among the sparse keys, so its turn goes to 3000 instead. The list
  // stays free of duplicates, and the run from 0 meets an entry that already has an address.
  for (int32_t i = 0; i < 3000; ++i) sparseFirst.push_back(i == 100 ? 3000 : i);
  const Case cases[] = {
      {"appended", appended, {5000, 5001, -1}},
      {"every third key missing", withHoles, {1, 4, 4999, 2998}},
      {"sparse keys first, then appended", sparseFirst, {3001, -2, 69999}},
  };
  for (const Case& test : cases) {
    MapHandle* map = nullptr;
    std::vector<int32_t*> cells;
    for (int32_t key : test.keys) {
      cells.push_back(static_cast<int32_t*>(i32IndexCreate(&map, kTypeInt32, key)));
      *cells.back() = key * 3;
    }
    // test.keys must keep its creation order to match cells, so the expected listing is sorted in
    // a copy.
    std::vector<int32_t> sorted = test.keys;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(integerKeyCount(map), static_cast<int32_t>(sorted.size())) << test.name;
    for (size_t i = 0; i < test.keys.size(); ++i) {
      ASSERT_EQ(findCell(map, test.keys[i]), reinterpret_cast<const MapCell*>(cells[i])) << test.name << ": " << test.keys[i];
      ASSERT_EQ(*cells[i], test.keys[i] * 3) << test.name;
    }
    for (int32_t hole : test.holes) {
      EXPECT_EQ(findCell(map, hole), nullptr) << test.name << ": " << hole;
      // These reads come before the walk below, so an entry inserted by a read would show up in
      // listed as an extra key.
      EXPECT_EQ(*static_cast<int32_t*>(i32Index(&map, kTypeInt32, hole)), 0) << test.name << ": reading inserts nothing";
    }
    std::vector<int32_t> listed;
    for (const auto& [key, cell] : *map->integerMap) {
      listed.push_back(key);
      // The values were stored through int32_t pointers and are compared at that width: key -3
      // must read as -9.
      ASSERT_EQ(static_cast<int32_t>(cell.integer), key * 3) << test.name;
    }
    EXPECT_EQ(listed, sorted) << test.name << ": every key once, in order";

    mapClear(map);
    EXPECT_EQ(mapLength(map), 0) << test.name;
    EXPECT_EQ(findCell(map, test.keys.front()), nullptr) << test.name;
    // The clear empties the integer space but leaves its object in place, so the handle's pointer
    // can still be dereferenced here.
    EXPECT_TRUE(map->integerMap->begin() == map->integerMap->end()) << test.name;
    // Refilling out of order and with a negative key shows that neither part kept anything from
    // before the clear. Key 1 gets 11, which is read back below.
    for (int32_t key : {2, 0, 1, -7}) *static_cast<int32_t*>(i32IndexCreate(&map, kTypeInt32, key)) = key + 10;
    listed.clear();
    for (const auto& [key, cell] : *map->integerMap) listed.push_back(key);
    EXPECT_EQ(listed, (std::vector<int32_t>{-7, 0, 1, 2})) << test.name;
    // The detour through a void pointer is needed because static_cast does not convert directly
    // between pointers to unrelated types.
    EXPECT_EQ(*static_cast<const int32_t*>(static_cast<const void*>(findCell(map, 1))), 11) << test.name;
  }
}

// Compiled code reads the dense part through its layout and makes keys
// inside its capacity by setting their bit and counting them: the map and
// the layout must agree on every key, and a key made that way must be a
// key like any other.
TEST_F(MapSupportTest, TheDenseLayoutAgreesWithTheMap) {
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
  };
  std::vector<int32_t> appended;
  for (int32_t i = 0; i < 3000; ++i) appended.push_back(i);
  // The negative key and the far key 1048576 are made first, so the dense part has to form beside
  // entries that lie outside it. The loop then skips 2, 7, 12 and so on.
  std::vector<int32_t> withHoles = {-5, 1 << 20};
  for (int32_t i = 0; i < 3000; ++i) {
    if (i % 5 != 2) withHoles.push_back(i);
  }
  const Case cases[] = {{"appended", appended}, {"holes, a negative and a far key", withHoles}, {"one key", {0}}};
  for (const Case& test : cases) {
    MapHandle* map = nullptr;
    for (int32_t key : test.keys) *static_cast<int32_t*>(i32IndexCreate(&map, kTypeInt32, key)) = key + 1;
    // Reads the integer space's own address as the layout. That holds only while the layout sits
    // at the very start of the object, which the next assertion confirms before any field is used.
    const auto* dense = static_cast<const DenseCellsLayout*>(static_cast<const void*>(map->integerMap));
    ASSERT_EQ(dense, map->integerMap->denseLayout()) << test.name << ": the layout opens the key space";
    ASSERT_GT(dense->capacity, 0u) << test.name;
    EXPECT_EQ(map->denseCapacity, dense->capacity) << test.name << ": the handle's copy, which compiled code tests";
    uint32_t present = 0;
    for (uint32_t key = 0; key < dense->capacity; ++key) {
      // Presence is one bit per key in 64-bit words: key 130 is bit 2 of word 2, since 130 >> 6 =
      // 2 and 130 & 63 = 2.
      const bool bit = (dense->presence[key >> 6] >> (key & 63)) & 1;
      const int chunk = denseChunkOf(key);
      // Cells are split over chunks, so the index within a chunk is the key less the first key of
      // that chunk.
      const MapCellLayout* cell = &dense->chunks[chunk][key - denseChunkStart(chunk)];
      const MapCell* found = findCell(map, static_cast<int32_t>(key));
      ASSERT_EQ(bit, found != nullptr) << test.name << ": " << key;
      if (bit) {
        ASSERT_EQ(cell, found) << test.name << ": " << key;
      } else {
        // A cell inside the capacity must hold zero while its bit is clear, because code reading
        // through the layout can load it without testing the bit first.
        ASSERT_EQ(cell->integer, 0) << test.name << ": " << key << " is absent and reads zero";
      }
      present += bit ? 1 : 0;
    }
    // The stored count has to equal the number of set bits, or the map's length would drift from
    // its contents.
    EXPECT_EQ(dense->present, present) << test.name;

    // A key made the compiled code's way, in the last hole or past the
    // last key of the part.
    auto* writable = const_cast<DenseCellsLayout*>(dense);
    uint32_t made = dense->capacity - 1;
    while (made > 0 && findCell(map, static_cast<int32_t>(made)) != nullptr) --made;
    // The search runs down from the last key inside the capacity and stops at 0 without testing
    // it. If that key is present too, the part is full and there is no hole to fill.
    if (findCell(map, static_cast<int32_t>(made)) != nullptr) continue;
    const int32_t before = mapLength(map);
    // The bit and the counter belong together: the bit makes the key findable, the counter makes
    // it count. No map function runs between here and the checks, so nothing else could correct a
    // mismatch.
    writable->presence[made >> 6] |= uint64_t{1} << (made & 63);
    ++writable->present;
    const int chunk = denseChunkOf(made);
    writable->chunks[chunk][made - denseChunkStart(chunk)].integer = 77;
    // The length has to follow the counter raised by hand.
    EXPECT_EQ(mapLength(map), before + 1) << test.name;
    const MapCell* found = findCell(map, static_cast<int32_t>(made));
    ASSERT_NE(found, nullptr) << test.name;
    EXPECT_EQ(found->integer, 77) << test.name;
    std::vector<int32_t> listed;
    for (const auto& [key, cell] : *map->integerMap) listed.push_back(key);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << test.name;
    // Exactly once: a key made through the layout must not be missed by the walk, nor listed a
    // second time from the tree.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), static_cast<int32_t>(made)), 1) << test.name;
    mapClear(map);
    // With a capacity of 0 no key passes the bound that compiled code tests, so it cannot reach
    // cells from before the clear.
    EXPECT_EQ(map->denseCapacity, 0u) << test.name << ": cleared";
  }
  // Elements kept out of line are never reached inline.
  MapHandle* wide = nullptr;
  // Even a single key 0 gives an int32 map a dense capacity, as shown above, so it is the element
  // type and not the key pattern that keeps this one at 0.
  for (int32_t key = 0; key < 40; ++key) i32IndexCreate(&wide, kTypeVec3, key);
  EXPECT_EQ(wide->denseCapacity, 0u);
}

// A map's two key spaces are made with their first keys, so every reader
// meets maps that have only one of them.
TEST_F(MapSupportTest, AMapWithOneKeySpaceAnswersForTheOther) {
  // This map gets string keys only. They are made in reverse to show that the listing is sorted,
  // and that values follow the order of their keys.
  MapHandle* record = nullptr;
  *static_cast<int32_t*>(strIndexCreate(&record, kTypeInt32, str("b"))) = 2;
  *static_cast<int32_t*>(strIndexCreate(&record, kTypeInt32, str("a"))) = 1;
  EXPECT_EQ(*static_cast<int32_t*>(i32Index(&record, kTypeInt32, 0)), 0);
  EXPECT_EQ(findCell(record, 0), nullptr);
  EXPECT_EQ(integerKeyCount(record), 0);
  EXPECT_EQ(mapLength(record), 2) << "reading an integer key inserts nothing";
  EXPECT_EQ(texts(mapKeys(record)), "[a][b]");
  EXPECT_EQ(texts(mapValues(record)), "[1][2]");

  MapHandle* list = nullptr;
  for (int32_t key : {1, 0}) *static_cast<int32_t*>(i32IndexCreate(&list, kTypeInt32, key)) = 10 + key;
  // The text "0" must miss although integer 0 exists. strIndex answers with a zeroed cell and
  // findCell with null, so findCell is the call that tells an absent key from a stored zero.
  EXPECT_EQ(*static_cast<int32_t*>(strIndex(&list, kTypeInt32, str("0"))), 0);
  EXPECT_EQ(findCell(list, str("0")), nullptr);
  EXPECT_EQ(mapLength(list), 2);
  EXPECT_EQ(texts(mapKeys(list)), "[0][1]");
  EXPECT_EQ(texts(mapValues(list)), "[10][11]");

  // map is a copy of the handle pointer. Passing its address to the create calls is enough,
  // because the handle exists already and is filled in place.
  for (MapHandle* map : {record, list}) {
    mapClear(map);
    EXPECT_EQ(mapLength(map), 0);
    // An emptied map yields a null key list, not a list of length 0.
    EXPECT_EQ(mapKeys(map), nullptr);
    *static_cast<int32_t*>(strIndexCreate(&map, kTypeInt32, str("x"))) = 5;
    *static_cast<int32_t*>(i32IndexCreate(&map, kTypeInt32, -1)) = 6;
    EXPECT_EQ(texts(mapKeys(map)), "[-1][x]") << "both spaces refill after a clear";
  }
}

// Small maps grow their lookup table key by key: at every size each key is
// found at its first address and an absent key is still absent.
TEST_F(MapSupportTest, SmallMapsFindEveryKeyAtEverySize) {
  // Builds a fresh map for each size and checks it straight away, so the sizes just before and
  // just after any growth of the table are both covered.
  for (int32_t size = 1; size <= 40; ++size) {
    MapHandle* map = nullptr;
    std::vector<int32_t*> cells;
    for (int32_t k = 0; k < size; ++k) {
      cells.push_back(static_cast<int32_t*>(strIndexCreate(&map, kTypeInt32, str(("c" + std::to_string(k)).c_str()))));
      *cells.back() = k + 1;
      // Negative keys never belong to the dense part, which starts at 0, so these entries go
      // through the tree.
      i32IndexCreate(&map, kTypeInt32, -1000 * (k + 1));  // the integer tree's own index
    }
    for (int32_t k = 0; k < size; ++k) {
      ASSERT_EQ(strIndex(&map, kTypeInt32, str(("c" + std::to_string(k)).c_str())), cells[k]) << size << ": c" << k;
      ASSERT_EQ(*cells[k], k + 1);
      ASSERT_NE(findCell(map, -1000 * (k + 1)), nullptr) << size;
    }
    EXPECT_EQ(findCell(map, str("absent")), nullptr) << size;
    EXPECT_EQ(findCell(map, -1), nullptr) << size;
    // Each round made one string key and one integer key.
    EXPECT_EQ(mapLength(map), 2 * size);
  }
}

// strIndexCreate must take its own copy of a new key's text, since the caller stays free to change
// the string.
TEST_F(MapSupportTest, NewEntriesKeyOnACopy) {
  MapHandle* map = nullptr;
  ScriptString* key = str("k");
  *static_cast<int32_t*>(strIndexCreate(&map, kTypeInt32, key)) = 4;
  // Changes the caller's string in place. Had the map kept this pointer, its key would now read
  // "changed" and the lookup of "k" would give 0.
  key->assign(u"changed");
  EXPECT_EQ(*static_cast<int32_t*>(strIndex(&map, kTypeInt32, str("k"))), 4);
}

// Rows of a query share their key strings: each map finds its own entry by
// text, a key already present keeps its cell, the order stays ordinal
// beside copied keys, and the keys a script gets are its own copies.
TEST_F(MapSupportTest, MapsShareKeysTheirMakerGaveUp) {
  // The null entry stands for the empty key, which is looked up further down as "".
  ScriptString* shared[] = {str("name"), str("id"), nullptr};
  std::vector<MapHandle*> rows(50, nullptr);
  for (size_t row = 0; row < rows.size(); ++row) {
    // An ordinary create call gives each row one copied key, so shared and copied keys have to be
    // sorted together.
    strIndexCreate(&rows[row], kTypeInt32, str("m"));
    for (int32_t column = 0; column < 3; ++column) {
      *static_cast<int32_t*>(strIndexCreateOnSharedKey(&rows[row], kTypeInt32, shared[column])) =
          static_cast<int32_t>(row) * 10 + column;
    }
  }
  // This string is a new object with the same text as the shared key, so a match by pointer alone
  // would add a second entry.
  auto* again = static_cast<int32_t*>(strIndexCreateOnSharedKey(&rows[7], kTypeInt32, str("id")));
  EXPECT_EQ(again, strIndex(&rows[7], kTypeInt32, str("id"))) << "a present key keeps its cell";
  // The four keys are "m", "name", "id" and the empty one.
  EXPECT_EQ(mapLength(rows[7]), 4) << "no second entry for a text already present";
  for (size_t row = 0; row < rows.size(); ++row) {
    EXPECT_EQ(*static_cast<int32_t*>(strIndex(&rows[row], kTypeInt32, str("id"))), static_cast<int32_t>(row) * 10 + 1);
    EXPECT_EQ(*static_cast<int32_t*>(strIndex(&rows[row], kTypeInt32, str(""))), static_cast<int32_t>(row) * 10 + 2);
  }
  MapHandle* keys = mapKeys(rows[3]);
  EXPECT_EQ(texts(keys), "[][id][m][name]");
  // Entry 3 of the sorted list is "name". Row 4 was built on the same shared key, so a change
  // reaching the shared string would show in its listing.
  static_cast<ScriptString*>(findCell(keys, 3)->pointer)->assign(u"zzz");
  EXPECT_EQ(texts(mapKeys(rows[4])), "[][id][m][name]") << "a script's copy of a key is not the map's";
}

// mapValues writes each value as text according to the map's element type, and both key spaces
// contribute to one list.
TEST_F(MapSupportTest, ValuesByElementType) {
  MapHandle* reals = nullptr;
  *static_cast<double*>(i32IndexCreate(&reals, kTypeReal64, 0)) = 0.1;
  EXPECT_EQ(texts(mapValues(reals)), "[0.1]") << "real64 written as the nearest real32";
  MapHandle* small = nullptr;
  *static_cast<int8_t*>(i32IndexCreate(&small, kTypeInt8, 0)) = -3;
  *static_cast<uint8_t*>(strIndexCreate(&small, kTypeInt8, str("x"))) = 4;
  EXPECT_EQ(texts(mapValues(small)), "[-3][4]");
  MapHandle* objects = nullptr;
  i32IndexCreate(&objects, kObjectElement, 0);
  // The map does hold an entry here; the null comes from the element type.
  EXPECT_EQ(mapValues(objects), nullptr) << "values of objects is null";
  EXPECT_EQ(mapValues(nullptr), nullptr);
  EXPECT_EQ(mapKeys(nullptr), nullptr);
}

// Clearing drops the entries but neither the handle nor its element type, so every variable that
// refers to the handle sees the same emptied map. A null map is left null.
TEST_F(MapSupportTest, ClearKeepsTheHandle) {
  MapHandle* empty = nullptr;
  mapClear(empty);
  EXPECT_EQ(empty, nullptr);
  MapHandle* map = nullptr;
  i32IndexCreate(&map, kTypeString, 0);
  MapHandle* before = map;
  mapClear(map);
  EXPECT_EQ(map, before);
  EXPECT_EQ(mapLength(map), 0);
  EXPECT_EQ(map->elementType, kTypeString);
}

TEST_F(MapSupportTest, WideValuesLiveOutOfLine) {
  MapHandle* map = nullptr;
  auto* first = static_cast<Mat4Layout*>(i32IndexCreate(&map, kTypeMat4, 0));
  // Both entries exist before the first is filled, so a write running past the first value could
  // reach the second.
  auto* second = static_cast<Mat4Layout*>(i32IndexCreate(&map, kTypeMat4, 1));
  for (float& m : first->m) m = 1.0f;
  first->identity = true;
  EXPECT_EQ(second->m[0], 0.0f) << "a whole mat4 never spills into its neighbour";
  EXPECT_EQ(static_cast<Mat4Layout*>(i32Index(&map, kTypeMat4, 0))->m[15], 1.0f);
  // A miss on a wide type needs a zeroed block of the full size, not just one cell, since the
  // caller may read up to the last float and the flag.
  auto* missing = static_cast<Mat4Layout*>(i32Index(&map, kTypeMat4, 7));
  EXPECT_EQ(missing->m[15], 0.0f);
  EXPECT_FALSE(missing->identity);
  EXPECT_EQ(mapLength(map), 2) << "a read of a wide value does not insert";
  auto* vertex = static_cast<VertexLayout*>(strIndexCreate(&map, kTypeMat4, str("v")));
  vertex->color = 0xFFFFFFFF;  // 60 bytes fit the 68-byte block
  EXPECT_EQ(mapLength(map), 3);
}

// Stands in for the service that knows array types: code 77 has elements of 40 bytes, room for ten
// int32_t, and any other code gets 0.
class ArraysOfCode77 : public ArrayElementSizes {
public:
  uint32_t elementSize(TypeCode code) override { return code == 77 ? 40 : 0; }
};

// Array elements are the exception to reads that never insert: the caller gets a pointer to the
// array and may write through it, so the array must already belong to the map.
TEST_F(MapSupportTest, ArrayElementsAreMadeOnRead) {
  ArraysOfCode77 arrays;
  services().install<ArrayElementSizes>(&arrays);
  MapHandle* map = nullptr;
  auto* cell = static_cast<void**>(i32Index(&map, 77, 3));
  ASSERT_NE(map, nullptr) << "an array read makes the map";
  ASSERT_NE(*cell, nullptr);
  // Index 9 is the last int32_t in 40 bytes, so the new block is checked at its far end.
  EXPECT_EQ(static_cast<int32_t*>(*cell)[9], 0);
  EXPECT_TRUE(map->outOfLine);
  EXPECT_EQ(map->elementSize, 40u);
  auto* again = static_cast<void**>(i32Index(&map, 77, 3));
  // The same array comes back, so the first read stored it in the map.
  EXPECT_EQ(*again, *cell);
}

TEST_F(MapSupportTest, ListsOfNatives) {
  // No strings give a null list, as with the keys of an empty map.
  EXPECT_EQ(stringList({}), nullptr);
  EXPECT_EQ(texts(stringList({str("a"), str("b")})), "[a][b]");
}

}  // namespace
}  // namespace quarix
