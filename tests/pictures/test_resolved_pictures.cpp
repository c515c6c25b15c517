// The entries pictures keep between draws: kept only for the same file
// text, size and mipmapping, and given up as soon as either cache drops an
// entry, so that a removed or reloaded picture is never drawn from an entry
// the cache no longer holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "images/image.h"
#include "images/image_cache.h"
#include "images/image_files.h"
#include "pictures/resolved_pictures.h"
#include "renderers/atlas/texture_cache.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "script/script_string.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Checks when a picture resolved by one draw may be found again by the next. The renderer here
// makes plain texture objects and answers 0 to uploads and drops, so entries load without a
// graphics device. The fixture writes a small picture to a temporary folder and installs that
// renderer; its helper then repeats a draw's miss: find, look up in both caches, load, remember.
// The tests change the request or the caches between remembering and finding. The caches and the
// installed renderer are shared by the whole process, so each test has to put them back.
class AcceptingRenderer : public Renderer {
public:
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    return new Texture(format, flags, width, height);
  }
  int textureDrop(Texture*) override { return 0; }
  int textureUpdateRect(Texture*, int32_t, int32_t, int32_t, int32_t, const void*) override { return 0; }
};

// A copy of the text with its last unit moved by `by`.
ScriptString* lastUnitChanged(const ScriptString* text, char16_t by) {
  ScriptString* changed = copyScriptString(text);
  // The text must not be empty, since back() needs a last unit. Adding 1 turns the final g of the
  // name into h, while adding 0x100 changes only the unit's high byte, 0x67 to 0x167.
  changed->back() = static_cast<char16_t>(changed->back() + by);
  return changed;
}

// Each test gets a new fixture, and with it its own folder, picture, renderer and request.
class ResolvedPictures : public ::testing::Test {
protected:
  // Runs once, before the first SetUp creates a script string.
  static void SetUpTestSuite() { gcInit(); }

  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quarix-resolved-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/dot.png";
    Image picture(kImageRgba, 4, 4);
    ASSERT_EQ(saveImage(path_.c_str(), picture, 1.0f), 0);
    // install returns the renderer that was there before, which TearDown puts back.
    previous_ = services().install<Renderer>(&renderer_);
    // Zeroing leaves maxWidth and maxHeight at 0, which is why the tests look entries up with 0, 0
    // and true.
    std::memset(&object_, 0, sizeof object_);
    object_.hasMipmaps = true;
    object_.filename = scriptStringFromStdString(path_);
  }
  void TearDown() override {
    // The caches are emptied while this test's renderer is still installed; it is a member of the
    // fixture and is gone before the next test.
    textureCache().clear();
    imageCache().clear();
    services().install<Renderer>(previous_);
    std::remove(path_.c_str());
    // rmdir removes only an empty folder, so the picture has to be deleted first.
    rmdir(folder_.c_str());
  }

  // What a draw does on a miss: both look-ups, loaded, then kept.
  void resolve(const ImageRecord& object) {
    // The generations are read before either look-up, so that an entry dropped in between can be
    // noticed when the result is remembered.
    const ResolvedPicture before = findResolvedPicture(object);
    const std::u16string name = toWideOrEmpty(object.filename);
    ImageCachePointer image = getOrCreateImageEntry(name, object.maxWidth, object.maxHeight);
    TextureCachePointer texture = getOrCreateTexture(name, object.maxWidth, object.maxHeight, object.hasMipmaps);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(image->load());
    ASSERT_TRUE(texture->load());
    rememberResolvedPicture(object, image, texture, before.generations);
  }

  // The caches' key for the file; it has to equal the text that resolve() gets from the object's
  // filename.
  std::u16string name() const { return detail::pathFromUtf8(path_); }

  AcceptingRenderer renderer_;
  Renderer* previous_ = nullptr;
  std::string folder_;
  std::string path_;
  ImageRecord object_;
};

TEST_F(ResolvedPictures, AnotherStringOfTheSameTextFindsTheEntriesTheCachesHold) {
  EXPECT_EQ(findResolvedPicture(object_).texture, nullptr) << "nothing resolved yet";
  resolve(object_);
  ImageRecord other = object_;
  other.filename = scriptStringFromStdString(path_);
  const ResolvedPicture found = findResolvedPicture(other);
  // The same key gives the entry the cache already holds, so equal pointers prove that the kept
  // entry is the cached one and not a second one.
  EXPECT_EQ(found.texture, getOrCreateTexture(name(), 0, 0, true).get());
  EXPECT_EQ(found.image, getOrCreateImageEntry(name(), 0, 0).get());
}

TEST_F(ResolvedPictures, AnotherRequestIsResolvedAfresh) {
  resolve(object_);
  struct Case {
    const char* what;
    void (*change)(ImageRecord&);
  };
  const Case cases[] = {
      {"max_width", [](ImageRecord& o) { o.maxWidth = 2; }},
      {"max_height", [](ImageRecord& o) { o.maxHeight = 2; }},
      {"has_mipmaps", [](ImageRecord& o) { o.hasMipmaps = false; }},
      {"another file", [](ImageRecord& o) { o.filename = scriptStringFromUtf8("other.png"); }},
      // Texts of the same length, differing only in their last unit.
      {"same length, last unit", [](ImageRecord& o) { o.filename = lastUnitChanged(o.filename, 1); }},
      {"same length, last unit's high byte",
       [](ImageRecord& o) { o.filename = lastUnitChanged(o.filename, 0x100); }},
      {"no file", [](ImageRecord& o) { o.filename = nullptr; }},
  };
  for (const Case& c : cases) {
    // Found first, so the changed request is also compared with the entry
    // found last, not only looked up by its hash.
    ASSERT_NE(findResolvedPicture(object_).texture, nullptr) << c.what;
    // The copy shares its filename string with object_, so the cases replace the pointer and leave
    // the shared text alone; otherwise the final check would fail.
    ImageRecord changed = object_;
    c.change(changed);
    EXPECT_EQ(findResolvedPicture(changed).texture, nullptr) << c.what;
  }
  EXPECT_NE(findResolvedPicture(object_).texture, nullptr) << "the first request is still kept";
}

TEST_F(ResolvedPictures, AStringReusedWithAnotherTextIsNotTheSameFile) {
  resolve(object_);
  // Changes the text inside the same string object, so comparing addresses alone would wrongly
  // find the old picture.
  object_.filename->assign(u"elsewhere.png");
  EXPECT_EQ(findResolvedPicture(object_).texture, nullptr);
}

TEST_F(ResolvedPictures, AnyEntryLeavingEitherCacheGivesUpWhatWasKept) {
  struct Case {
    const char* what;
    void (*drop)(const std::u16string& name);
  };
  const Case cases[] = {
      {"texture removed", [](const std::u16string& n) { textureCache().removeByName(n); }},
      {"image removed", [](const std::u16string& n) { imageCache().removeByName(n); }},
      {"texture cache cleared", [](const std::u16string&) { textureCache().clear(); }},
      {"another image aged out",
       [](const std::u16string&) {
         imageCache().insert(u"idle.png", std::make_shared<ImageCacheEntry>(u"idle.png"));
         // Runs reclaimInFrames + 2 updates without looking idle.png up, for example 5 updates for
         // a setting of 3, so that it goes unused long enough to be dropped.
         for (int frame = 0; frame <= currentAssetCacheTuning().reclaimInFrames + 1; ++frame) imageCache().update();
       }},
  };
  for (const Case& c : cases) {
    // The previous case emptied what was kept, so every case resolves again first.
    resolve(object_);
    const ResolvedPicture kept = findResolvedPicture(object_);
    ASSERT_NE(kept.texture, nullptr) << c.what;
    c.drop(name());
    EXPECT_EQ(findResolvedPicture(object_).texture, nullptr) << c.what;
  }
}

TEST_F(ResolvedPictures, EntriesLookedUpBeforeADropAreNotKept) {
  const ResolvedPicture before = findResolvedPicture(object_);
  ImageCachePointer image = getOrCreateImageEntry(name(), 0, 0);
  TextureCachePointer texture = getOrCreateTexture(name(), 0, 0, true);
  ASSERT_TRUE(texture->load());
  // The drop falls between the look-ups and the remembering. The generations in `before` are then
  // out of date, and the entries must be refused even though both pointers still hold them.
  textureCache().removeByName(name());
  rememberResolvedPicture(object_, image, texture, before.generations);
  EXPECT_EQ(findResolvedPicture(object_).texture, nullptr);
}

TEST_F(ResolvedPictures, KeptEntriesStayInTheCachesWhileTheyAreDrawn) {
  resolve(object_);
  // Finding an entry has to count as using it. The loop runs for 2 x reclaimInFrames + 1 frames,
  // well past the age at which an unused entry is dropped, and finds the picture before each pair
  // of updates.
  for (int frame = 0; frame <= 2 * currentAssetCacheTuning().reclaimInFrames; ++frame) {
    ASSERT_NE(findResolvedPicture(object_).texture, nullptr) << "frame " << frame;
    textureCache().update();
    imageCache().update();
  }
}

}  // namespace
}  // namespace quarix
