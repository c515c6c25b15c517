// TEXTURE's assignment: the members and the name travel, the target's class
// and layer stay, so a plain record never claims the size of a texture_2d.
#include <gtest/gtest.h>

#include "pictures/texture_natives.h"
#include "pictures/texture_records.h"

namespace quarix {
namespace {

// The tests fill a source texture record with values unlike the target's, run assignTextureRecord
// and check field by field what moved. The header is the part that splits: nameRef follows the
// source, while layer and type keep the target's values. The two ints serve only as distinct
// addresses to point at.
int targetLayer = 0;
int sourceLayer = 0;

TEST(TextureAssign, CopiesMembersAndNameButKeepsClassAndLayer) {
  Texture2dRecord source{};
  initTexture2d(&source);
  source.base.header = {41, &sourceLayer, 2000};
  source.base.lodBias = 2.5f;
  source.base.scale = {3.0f, 4.0f, 5.0f};
  source.base.wrapT = true;
  // Only the address is compared. It points at a plain int, so an assignment that followed the
  // pointer would not find a Texture there.
  source.base.texture = reinterpret_cast<Texture*>(&sourceLayer);
  source.slot = reinterpret_cast<AtlasSlot*>(&sourceLayer);

  struct {
    TextureRecord record;
  } target{};
  initTextureRecord(target.record);
  target.record.header = {7, &targetLayer, 1000};

  assignTextureRecord(&target.record, &source.base);
  EXPECT_EQ(target.record.header.nameRef, 41);
  EXPECT_EQ(target.record.header.layer, &targetLayer);
  EXPECT_EQ(target.record.header.type, 1000);
  EXPECT_FLOAT_EQ(target.record.lodBias, 2.5f);
  EXPECT_FLOAT_EQ(target.record.scale.y, 4.0f);
  EXPECT_TRUE(target.record.wrapT);
  EXPECT_EQ(target.record.textureType, kTexture2d);
  EXPECT_EQ(target.record.texture, source.base.texture);
}

TEST(TextureAssign, MissingSidesAndSelfAssignmentChangeNothing) {
  TextureRecord record{};
  initTextureRecord(record);
  record.header = {3, &targetLayer, 1000};
  record.priority = 9.0f;
  // All three calls run before the checks, so 3 and 9.0 must survive each of them.
  assignTextureRecord(&record, &record);
  assignTextureRecord(&record, nullptr);
  assignTextureRecord(nullptr, &record);
  EXPECT_EQ(record.header.nameRef, 3);
  EXPECT_FLOAT_EQ(record.priority, 9.0f);
}

}  // namespace
}  // namespace quarix
