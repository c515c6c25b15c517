// The cache entry format: only a whole, unchanged entry for the asked key
// gives its body back.
#include <gtest/gtest.h>

#include "compiler/cache/code_cache_entry.h"

namespace quarix {
namespace {

CodeCacheKey keyOf(uint8_t seed) {
  CodeCacheKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(seed + 7 * i);
  return key;
}

TEST(CodeCacheEntry, AWholeEntryGivesItsBodyBack) {
  const std::string bodies[] = {"", std::string(1, '\0'), "\x7f" "ELF object bytes", std::string(70000, 'x')};
  for (const std::string& body : bodies) {
    const std::string entry = encodeCodeCacheEntry(keyOf(1), body);
    EXPECT_EQ(entry.size(), kCodeCacheHeaderSize + body.size());
    auto decoded = decodeCodeCacheEntry(entry, keyOf(1));
    ASSERT_TRUE(decoded.has_value()) << body.size();
    EXPECT_EQ(*decoded, body);
  }
}

// Every cut, every changed byte (header and body alike), one byte more and
// another key are refused.
TEST(CodeCacheEntry, ACutChangedLongerOrForeignEntryIsRefused) {
  const std::string entry = encodeCodeCacheEntry(keyOf(1), "machine code of one part");
  for (size_t length = 0; length < entry.size(); ++length) {
    EXPECT_FALSE(decodeCodeCacheEntry(entry.substr(0, length), keyOf(1))) << "cut to " << length;
  }
  for (size_t at = 0; at < entry.size(); ++at) {
    std::string changed = entry;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_FALSE(decodeCodeCacheEntry(changed, keyOf(1))) << "byte " << at;
  }
  EXPECT_FALSE(decodeCodeCacheEntry(entry + '\0', keyOf(1)));
  EXPECT_FALSE(decodeCodeCacheEntry(entry, keyOf(2)));
}

// A part's body lists its objects: one, or one per chunk. The list reads
// back as written; any cut, a longer list, an empty object, no objects or
// a count beyond the limit is refused.
TEST(CodeCacheEntry, AnObjectListReadsBackAsWrittenAndNothingElse) {
  const std::vector<std::vector<std::string_view>> lists = {
      {"\x7f" "ELF one object"}, {"first", "second", std::string_view("\0\0", 2)}, {"a", "b", "c", "d", "e", "f", "g", "h"}};
  for (const auto& objects : lists) {
    const std::string body = encodeCodeCacheObjects(objects);
    auto decoded = decodeCodeCacheObjects(body);
    ASSERT_TRUE(decoded.has_value()) << objects.size();
    EXPECT_EQ(*decoded, objects);
    for (size_t length = 0; length < body.size(); ++length) {
      EXPECT_FALSE(decodeCodeCacheObjects(body.substr(0, length))) << "cut to " << length;
    }
    EXPECT_FALSE(decodeCodeCacheObjects(body + '\0'));
  }
  EXPECT_FALSE(decodeCodeCacheObjects(encodeCodeCacheObjects({})));
  EXPECT_FALSE(decodeCodeCacheObjects(encodeCodeCacheObjects({"object", ""})));
  const std::vector<std::string_view> tooMany(kMostCodeCacheObjects + 1, "o");
  EXPECT_FALSE(decodeCodeCacheObjects(encodeCodeCacheObjects(tooMany)));
  const std::vector<std::string_view> most(kMostCodeCacheObjects, "o");
  EXPECT_TRUE(decodeCodeCacheObjects(encodeCodeCacheObjects(most)));
  // A length that runs past the end, however large.
  std::string huge = encodeCodeCacheObjects({"object"});
  for (size_t i = 4; i < 12; ++i) huge[i] = '\xff';
  EXPECT_FALSE(decodeCodeCacheObjects(huge));
}

TEST(CodeCacheEntry, KeysAreNamedByTheirHexDigits) {
  CodeCacheKey key{};
  key[0] = 0xab;
  key[31] = 0x09;
  const std::string text = codeCacheKeyText(key);
  EXPECT_EQ(text.size(), 64u);
  EXPECT_EQ(text.substr(0, 4), "ab00");
  EXPECT_EQ(text.substr(60), "0009");
}

}  // namespace
}  // namespace quarix
