// The program entry's body: what the writer makes reads back the same, and
// any body not made by it (cut, grown, a changed field) is refused.
#include <gtest/gtest.h>

#include "damaged_bodies.h"
#include "compiler/cache/code_cache_entry.h"
#include "compiler/cache/program_cache_entry.h"

namespace quarix {
namespace {

ProgramEntry sample(std::string_view bitcode) {
  ProgramEntry entry;
  entry.includes.push_back({"lib/shapes.q", false, contentDigestOf("CLASS shape\n")});
  entry.includes.push_back({"once.q", true, contentDigestOf("")});
  entry.records.push_back({"", {{StoredRecordField::Kind::integer, 7, "", {}}}});
  entry.records.push_back({".cons1", {}});
  entry.bitcode = bitcode;
  return entry;
}

TEST(ProgramCacheEntry, AnEntryReadsBackAsWritten) {
  const std::string bitcodes[] = {std::string("BC\xc0\xde", 4), std::string(100000, '\0')};
  for (const std::string& bitcode : bitcodes) {
    for (ProgramEntry entry : {sample(bitcode), ProgramEntry{{}, {}, bitcode}}) {
      // The decoded entry points into the body, which must outlive it.
      const std::string body = encodeProgramEntry(entry);
      const auto decoded = decodeProgramEntry(body);
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(decoded->includes, entry.includes);
      EXPECT_EQ(decoded->records, entry.records);
      EXPECT_EQ(decoded->bitcode, entry.bitcode);
    }
  }
}

// The store checks a whole entry's digest; this reader must still stand on
// its own, since a body of another format version passes that check.
TEST(ProgramCacheEntry, ACutGrownOrChangedBodyIsRefused) {
  const std::string body = encodeProgramEntry(sample("BC\xc0\xde bitcode"));
  const auto decodes = [](const std::string& damaged) { return decodeProgramEntry(damaged).has_value(); };
  expectDamagedBodiesRefused(body, decodes,
                             {
                                 {"magic", 0, 'x'},
                                 {"version", 8, 1},
                                 {"include count", 12, 9},
                                 {"once flag", 16, 2},
                                 {"name length", 17, 0},
                                 {"name length past the end", 20, 0x7f},
                             });
  EXPECT_FALSE(decodeProgramEntry(encodeProgramEntry(ProgramEntry{{}, {}, ""}))) << "no bitcode";
  EXPECT_FALSE(decodeProgramEntry(encodeProgramEntry(ProgramEntry{{{"", false, {}}}, {}, "BC"}))) << "empty name";
  EXPECT_FALSE(decodeProgramEntry(encodeProgramEntry(ProgramEntry{{{std::string("a\0b", 3), false, {}}}, {}, "BC"})))
      << "a name with a zero byte";
}

TEST(ProgramCacheEntry, DigestsTellContentsApart) {
  EXPECT_EQ(contentDigestOf("PRINTLN 1\n"), contentDigestOf("PRINTLN 1\n"));
  EXPECT_NE(contentDigestOf("PRINTLN 1\n"), contentDigestOf("PRINTLN 2\n"));
  EXPECT_NE(contentDigestOf(""), contentDigestOf(std::string(1, '\0')));
}

}  // namespace
}  // namespace quarix
