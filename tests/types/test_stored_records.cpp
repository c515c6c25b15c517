// A program entry's records: what the writer makes reads back the same,
// and bytes it cannot have made are refused.
#include <gtest/gtest.h>

#include "damaged_bodies.h"
#include "compiler/cache/stored_records.h"

namespace quarix {
namespace {

using Kind = StoredRecordField::Kind;

StoredRecordField integer(int64_t value) { return {Kind::integer, value, "", {}}; }
StoredRecordField text(std::string value, Kind kind = Kind::text) { return {kind, 0, std::move(value), {}}; }
StoredRecordField list(std::vector<int32_t> items) { return {Kind::list, 0, "", std::move(items)}; }
StoredRecordField null() { return {Kind::null, 0, "", {}}; }

// Its bytes, by offset: count [0,4), form 4, field count 5, integer kind 6
// and value [7,15), text kind 15, length [16,20), "ab" [20,22), list kind 22,
// count [23,27), item [27,31), value kind 31, length [32,36), "f" 36, null
// kind 37; then the second record: form 38, length [39,43), ".type9".
std::vector<StoredRecord> sample() {
  return {{"", {integer(-1), text("ab"), list({3}), text("f", Kind::value), null()}}, {".type9", {}}};
}

TEST(StoredRecords, ReadBackAsWritten) {
  const std::vector<std::vector<StoredRecord>> cases = {
      {},
      sample(),
      {{"", {integer(INT64_MIN), integer(INT64_MAX), text(""), list({}), list({INT32_MIN, -1, 0, INT32_MAX})}}},
      std::vector<StoredRecord>(1000, StoredRecord{"", {integer(5), text("pointer")}}),
  };
  for (const auto& records : cases) {
    std::string bytes;
    appendStoredRecords(bytes, records);
    const auto read = readStoredRecords(bytes);
    ASSERT_TRUE(read.has_value()) << records.size() << " records";
    EXPECT_EQ(*read, records);
  }
}

TEST(StoredRecords, DamagedBytesAreRefused) {
  std::string bytes;
  appendStoredRecords(bytes, sample());
  ASSERT_EQ(bytes.size(), 49u);
  const auto reads = [](const std::string& damaged) { return readStoredRecords(damaged).has_value(); };
  expectDamagedBodiesRefused(bytes, reads,
                             {
                                 {"record count", 0, 9},
                                 {"record form", 4, 2},
                                 {"no fields", 5, 0},
                                 {"more fields than a record has", 5, 17},
                                 {"field kind 0", 6, 0},
                                 {"field kind past the last", 15, 6},
                                 {"a zero byte in a text", 20, 0},
                                 {"list count past the end", 23, 0x7f},
                                 {"a value without a name", 32, 0},
                                 {"a record in the module without a name", 39, 0},
                                 {"a zero byte in a record's name", 43, 0},
                             });
}

}  // namespace
}  // namespace quarix
