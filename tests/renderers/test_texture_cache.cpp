// The texture cache's keys, its removal of every variant of a name, and a
// load into the atlas through the image cache.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "images/image.h"
#include "images/image_files.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/atlas/texture_cache.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "support/paths.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

TEST(TextureCacheKey, AddsSizeAndMipmapsAfterU0001) {
  EXPECT_EQ(textureCacheKey(u"a.png", 0, 0, false), u"a.png");
  EXPECT_EQ(textureCacheKey(u"a.png", 64, 32, true), u"a.png\x01" u"64x32\x01M");
  EXPECT_EQ(textureCacheKey(u"a.png", 0, 0, true), u"a.png\x01M");
  EXPECT_EQ(textureCacheKey(u"a.png", 0, 7, false), u"a.png\x01" u"0x7");
}

TEST(TextureCacheRemove, DropsEveryVariantOfTheNameOnly) {
  TextureCache cache;
  for (const char16_t* key : {u"a.png", u"a.png\x01" u"64x32", u"a.png\x01M", u"a.png2", u"b.png"}) {
    cache.insert(key, std::make_shared<TextureCacheEntry>(key));
  }
  EXPECT_TRUE(cache.removeByName(u"A.PNG"));
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_NE(cache.find(u"a.png2"), nullptr);
  EXPECT_NE(cache.find(u"B.png"), nullptr) << "caseless";
  EXPECT_FALSE(cache.removeByName(u"a.png"));
}

class UploadCountingRenderer : public Renderer {
public:
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    return new Texture(format, flags, width, height);
  }
  int textureDrop(Texture*) override { return 0; }
  int textureUpdateRect(Texture*, int32_t, int32_t, int32_t width, int32_t height, const void*) override {
    lastWidth = width;
    lastHeight = height;
    ++uploads;
    return 0;
  }
  bool prefersDedicatedTextures() override { return dedicated; }
  int uploads = 0;
  int32_t lastWidth = 0;
  int32_t lastHeight = 0;
  bool dedicated = false;
};

class TextureCacheLoad : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/quarix-texture-cache-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/red.png";
    Image picture(kImageRgba, 20, 10);
    for (int64_t i = 0; i < picture.byteSize; i += 4) picture.pixels[i] = picture.pixels[i + 3] = 255;
    ASSERT_EQ(saveImage(path_.c_str(), picture, 1.0f), 0);
    previous_ = services().install<Renderer>(&renderer_);
  }
  void TearDown() override {
    textureCache().clear();
    services().install<Renderer>(previous_);
    std::remove(path_.c_str());
    rmdir(folder_.c_str());
  }

  std::u16string name() const { return detail::pathFromUtf8(path_); }

  UploadCountingRenderer renderer_;
  Renderer* previous_ = nullptr;
  std::string folder_;
  std::string path_;
};

TEST_F(TextureCacheLoad, SharesOneBorderedSlotPerFileAndSize) {
  TextureCachePointer first = getOrCreateTexture(name(), 0, 0, false);
  TextureCachePointer second = getOrCreateTexture(name(), 0, 0, false);
  EXPECT_EQ(first, second);
  ASSERT_TRUE(first->load());
  ASSERT_NE(first->slot(), nullptr);
  EXPECT_TRUE(second->load());
  EXPECT_EQ(renderer_.uploads, 1) << "loaded once";
  EXPECT_EQ(first->slot()->width, 36);
  EXPECT_EQ(renderer_.lastWidth, 36) << "uploaded with its border";
  EXPECT_NE(first->slot()->flags & kSlotBordered, 0);

  TextureCachePointer mipmapped = getOrCreateTexture(name(), 0, 0, true);
  EXPECT_NE(mipmapped, first);
  ASSERT_TRUE(mipmapped->load());
  EXPECT_NE(mipmapped->slot()->page, first->slot()->page) << "mipmapped slots keep to their own pages";
}

TEST_F(TextureCacheLoad, TakesDedicatedPagesWhenTheRendererPrefersThem) {
  renderer_.dedicated = true;
  TextureCachePointer entry = getOrCreateTexture(name(), 0, 0, true);
  ASSERT_TRUE(entry->load());
  EXPECT_NE(entry->slot()->flags & kSlotDedicated, 0);
  EXPECT_EQ(entry->slot()->width, 20);
  EXPECT_EQ(entry->slot()->page->width, 20);
}

TEST_F(TextureCacheLoad, FreesItsSlotWhenDropped) {
  const size_t pagesBefore = textureAtlas().pages().size();
  {
    TextureCachePointer entry = getOrCreateTexture(name(), 0, 0, false);
    ASSERT_TRUE(entry->load());
    EXPECT_EQ(textureAtlas().pages().size(), pagesBefore + 1);
    EXPECT_TRUE(textureCache().removeByName(name()));
  }
  EXPECT_EQ(textureAtlas().pages().size(), pagesBefore);
}

TEST_F(TextureCacheLoad, AMissingFileFailsOnceAndStaysFailed) {
  TextureCachePointer entry = getOrCreateTexture(detail::pathFromUtf8(folder_ + "/missing.png"), 0, 0, false);
  EXPECT_FALSE(entry->load());
  EXPECT_EQ(entry->state(), kEntryCannotOpen);
  EXPECT_EQ(entry->slot(), nullptr);
  EXPECT_FALSE(entry->load());
  EXPECT_EQ(renderer_.uploads, 0);
}

}  // namespace
}  // namespace quarix
