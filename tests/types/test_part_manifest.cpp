// The part manifest's body: what the writer makes reads back the same, and
// any body not made by it (cut, grown, a changed field) is refused; its key
// does not depend on the order names are listed in.
#include <gtest/gtest.h>

#include "damaged_bodies.h"
#include "compiler/cache/part_manifest.h"

namespace quarix {
namespace {

// Builds a valid manifest with either optional section present or absent. The refusal tests change
// one thing in it at a time, so it must itself decode, and the byte offsets used below depend on
// its chosen names and their order.
PartManifest sample(bool withOnce, bool withTiering) {
  PartManifest manifest;
  manifest.chosen = {"main", "quarix.unit1.0", "shape.area"};
  // The explicit length 12 keeps the zero byte inside the identity (7 + 1 + 4); a plain literal
  // would stop at "program". An identity may hold such a byte, while a chosen name may not.
  if (withOnce) manifest.once = ManifestPart{std::string("program\0once", 12), {{"main", 0x10, 0}}};
  manifest.rest = ManifestPart{"program loops", {{"shape.area", 0x10, 0}, {"shape.area.slot", 0x11, 3}}};
  if (withTiering) {
    TieredFunction function;
    function.name = "shape.area";
    function.slot = "shape.area.slot";
    function.entryHeads = {2, 7};
    function.entrySlots = {"shape.area.entry2", "shape.area.entry7"};
    // Nine bytes with a zero among them, so a reader that stopped at the zero would lose "tier".
    // Being static, they stay alive after sample() returns, which keeps a manifest that only
    // refers to them valid.
    static const std::string bitcode("BC\xc0\xde\0tier", 9);
    manifest.tiering = ManifestTiering{bitcode, nullptr, {function}, {{"shape.area.slot", 0x11, 0}}};
  }
  return manifest;
}

// Tiered functions are compared field by field. The ASSERTs on presence and size come before the
// accesses that rely on them, so a mismatch ends the comparison instead of reading past a list.
// The member that sample() sets to nullptr is not compared.
void expectSame(const PartManifest& read, const PartManifest& written) {
  EXPECT_EQ(read.chosen, written.chosen);
  EXPECT_EQ(read.once, written.once);
  EXPECT_EQ(read.rest, written.rest);
  ASSERT_EQ(read.tiering.has_value(), written.tiering.has_value());
  if (!read.tiering) return;
  EXPECT_EQ(read.tiering->before, written.tiering->before);
  EXPECT_EQ(read.tiering->added, written.tiering->added);
  ASSERT_EQ(read.tiering->functions.size(), written.tiering->functions.size());
  for (size_t i = 0; i < read.tiering->functions.size(); ++i) {
    const TieredFunction& a = read.tiering->functions[i];
    const TieredFunction& b = written.tiering->functions[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_EQ(a.entryHeads, b.entryHeads);
    EXPECT_EQ(a.entrySlots, b.entrySlots);
  }
}

TEST(PartManifest, AManifestReadsBackAsWritten) {
  for (bool withOnce : {false, true}) {
    for (bool withTiering : {false, true}) {
      const PartManifest manifest = sample(withOnce, withTiering);
      const std::string body = encodePartManifest(manifest);
      const auto decoded = decodePartManifest(body);
      ASSERT_TRUE(decoded.has_value()) << withOnce << withTiering;
      expectSame(*decoded, manifest);
    }
  }
}

// The store checks a whole entry's digest; this reader must still stand on
// its own, since a body of another format version passes that check.
TEST(PartManifest, ACutGrownOrChangedBodyIsRefused) {
  // Both optional sections are present, so cutting the body also cuts through them. The names
  // "main", "quarix.unit1.0" and "shape.area" take 4, 14 and 10 bytes, each after a 4-byte length
  // starting at offset 16, which puts the once flag at 16 + 8 + 18 + 14 = 56. Changing those names
  // in sample() moves it.
  const std::string body = encodePartManifest(sample(true, true));
  const auto decodes = [](const std::string& damaged) { return decodePartManifest(damaged).has_value(); };
  expectDamagedBodiesRefused(body, decodes,
                             {
                                 {"magic", 0, 'x'},
                                 {"version", 8, 2},
                                 {"chosen count past the end", 12, 0x7f},
                                 {"chosen name length 0", 16, 0},
                                 {"once flag not 0 or 1", 16 + 4 + 4 + 4 + 14 + 4 + 10, 2},
                             });
  // Fields the writer never makes.
  PartManifest noChosen = sample(false, false);
  // The writer does not reject such a manifest; it encodes it, and the reader has to refuse the
  // result. This holds for each of the cases below.
  noChosen.chosen.clear();
  EXPECT_FALSE(decodePartManifest(encodePartManifest(noChosen))) << "nothing chosen";
  PartManifest nulInName = sample(false, false);
  nulInName.chosen.push_back(std::string("a\0b", 3));
  EXPECT_FALSE(decodePartManifest(encodePartManifest(nulInName))) << "NUL in a name";
  PartManifest noIdentity = sample(false, false);
  noIdentity.rest.identity.clear();
  EXPECT_FALSE(decodePartManifest(encodePartManifest(noIdentity))) << "part without identity";
  PartManifest noFunctions = sample(false, true);
  noFunctions.tiering->functions.clear();
  EXPECT_FALSE(decodePartManifest(encodePartManifest(noFunctions))) << "tiering without functions";
  PartManifest noBefore = sample(false, true);
  noBefore.tiering->before = {};
  EXPECT_FALSE(decodePartManifest(encodePartManifest(noBefore))) << "tiering without bitcode";
}

TEST(PartManifest, TheKeyIgnoresListOrderButNothingElse) {
  const CodeCacheKey key = partManifestKey("unit", "2 10000", false, {"main", "f"}, {"a", "b", "main"});
  EXPECT_EQ(key, partManifestKey("unit", "2 10000", false, {"f", "main"}, {"main", "b", "a"}));
  EXPECT_NE(key, partManifestKey("unit2", "2 10000", false, {"main", "f"}, {"a", "b", "main"}));
  EXPECT_NE(key, partManifestKey("unit", "2 1", false, {"main", "f"}, {"a", "b", "main"}));
  EXPECT_NE(key, partManifestKey("unit", "2 10000", true, {"main", "f"}, {"a", "b", "main"}));
  // Moves "f" from the first list to the second. Both calls pass the same five names in total, so
  // only keeping the two lists apart in the key can tell them from each other.
  EXPECT_NE(key, partManifestKey("unit", "2 10000", false, {"main"}, {"a", "b", "f", "main"}));
  EXPECT_NE(key, partManifestKey("unit", "2 10000", false, {"main", "f"}, {"a", "b"}));
}

}  // namespace
}  // namespace quarix
