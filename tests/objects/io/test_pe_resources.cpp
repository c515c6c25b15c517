// The module reader on a module the resource compiler built, and on that
// module damaged: cut anywhere, or with a directory pointing at itself, it
// is refused or read within its bytes, never past them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "objects/io/pe_resources.h"

namespace quarix {
namespace {

std::vector<uint8_t> fixtureModule() {
  std::ifstream in(std::string(QUARIX_TEST_SOURCE_DIR) + "/objects/io/corpus_pe_resources/fixture.dll", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t leaves(const PeResources& tree) {
  size_t count = 0;
  for (const auto& type : tree.types) {
    for (const auto& name : type.names) count += name.languages.size();
  }
  return count;
}

TEST(PeResources, TheBuiltModuleReadsInFileOrder) {
  const std::vector<uint8_t> image = fixtureModule();
  ASSERT_FALSE(image.empty());
  std::string error;
  const auto tree = readPeResources(image, &error);
  ASSERT_TRUE(tree) << error;
  std::vector<std::u16string> types;
  for (const auto& type : tree->types) types.push_back(peResourceKeyText(type.key));
  EXPECT_EQ(types, (std::vector<std::u16string>{u"TEXT", u"#10", u"#16"})) << "named types first, as stored";
  EXPECT_EQ(leaves(*tree), 5u);
  const auto greeting = findPeResource(*tree, peResourceKeyOf(u"text"), peResourceKeyOf(u"Greeting"));
  ASSERT_TRUE(greeting);
  EXPECT_EQ(greeting->language, 0) << "the neutral language before German";
  EXPECT_EQ(greeting->size, 12u);
  EXPECT_FALSE(findPeResource(*tree, peResourceKeyOf(u"#10"), peResourceKeyOf(u"#8")));
}

TEST(PeResources, KeysFromText) {
  struct Row {
    std::u16string text;
    bool isId;
    uint16_t id;
  };
  const Row rows[] = {{u"#16", true, 16}, {u"#0", true, 0}, {u"#65535", true, 65535}, {u"#65536", false, 0},
                      {u"#", false, 0},   {u"#1x", false, 0}, {u"16", false, 0},     {u"HELLO", false, 0}};
  for (const Row& row : rows) {
    const PeResourceKey key = peResourceKeyOf(row.text);
    EXPECT_EQ(key.isId, row.isId);
    if (row.isId) {
      EXPECT_EQ(key.id, row.id);
      EXPECT_EQ(peResourceKeyText(key), row.text);
    } else {
      EXPECT_EQ(key.name, row.text);
    }
  }
}

TEST(PeResources, ACutModuleIsRefusedOrReadWithinItsBytes) {
  const std::vector<uint8_t> image = fixtureModule();
  for (size_t length = 0; length < image.size(); length += 7) {
    std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
    std::string error;
    const auto tree = readPeResources(cut, &error);
    if (!tree) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    for (const auto& type : tree->types) {
      for (const auto& name : type.names) {
        for (const auto& language : name.languages) EXPECT_LE(language.fileOffset + language.size, cut.size());
      }
    }
  }
  std::string error;
  EXPECT_FALSE(readPeResources(std::vector<uint8_t>{'M', 'Z'}, &error));
  EXPECT_EQ(error, "no MZ header");
}

TEST(PeResources, ADirectoryPointingAtItselfEndsTheWalk) {
  std::vector<uint8_t> image = fixtureModule();
  std::string error;
  ASSERT_TRUE(readPeResources(image, &error));
  // The root's first entry is found by its name "TEXT"; point its directory
  // back at the root, so each level finds the root again.
  const std::vector<uint8_t> text = {'T', 0, 'E', 0, 'X', 0, 'T', 0};
  auto found = std::search(image.begin(), image.end(), text.begin(), text.end());
  ASSERT_NE(found, image.end());
  // The root directory sits 0xE2 bytes before that name in this module.
  const size_t root = static_cast<size_t>(found - image.begin()) - 0xE2;
  ASSERT_EQ(image[root + 12], 1) << "one named entry at the root";
  image[root + 16 + 4] = 0x00;
  image[root + 16 + 5] = 0x00;
  image[root + 16 + 6] = 0x00;
  image[root + 16 + 7] = 0x80;
  EXPECT_FALSE(readPeResources(image, &error));
  EXPECT_EQ(error, "a language entry is a directory");
}

}  // namespace
}  // namespace quarix
