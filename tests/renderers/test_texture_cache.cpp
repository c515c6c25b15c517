// The texture cache's keys, its removal of every variant of a name, and a
// load into the atlas through the image cache.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "images/image.h"
#include "images/image_cache.h"
#include "images/image_files.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/atlas/texture_cache.h"
#include "renderers/atlas/upload_budget.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "renderers/log_capture.h"
#include "support/paths.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Checks the texture cache from its key strings up to loads that pass through the image cache into
// atlas pages. The loading tests save small PNG files in a temporary folder and install a renderer
// that counts and records uploads, so their expectations read what reached it. That renderer also
// moves the clock which the upload budget reads, so the amount sent in a frame depends on the
// calls made and not on real time. The renderer, the budget and both caches belong to the process,
// so the fixture puts them back or clears them after a test.
TEST(TextureCacheKey, AddsSizeAndMipmapsAfterU0001) {
  EXPECT_EQ(textureCacheKey(u"a.png", 0, 0, false), u"a.png");
  // The literal is split after \x01 because a hex escape takes in all hex digits that follow, and
  // the 6 of 64 would become part of it. Before M no split is needed, as M is not a hex digit.
  EXPECT_EQ(textureCacheKey(u"a.png", 64, 32, true), u"a.png\x01" u"64x32\x01M");
  EXPECT_EQ(textureCacheKey(u"a.png", 0, 0, true), u"a.png\x01M");
  // One extent other than 0 is enough for a size part: 0 and 7 give 0x7, while 0 and 0 add
  // nothing.
  EXPECT_EQ(textureCacheKey(u"a.png", 0, 7, false), u"a.png\x01" u"0x7");
}

// Of the five keys, three are a.png alone or a.png followed by U+0001, and these go. The key
// a.png2 begins with the same letters but has no separator after them, so it stays along with
// b.png: 5 - 3 = 2.
TEST(TextureCacheRemove, DropsEveryVariantOfTheNameOnly) {
  TextureCache cache;
  for (const char16_t* key : {u"a.png", u"a.png\x01" u"64x32", u"a.png\x01M", u"a.png2", u"b.png"}) {
    cache.insert(key, std::make_shared<TextureCacheEntry>(key));
  }
  EXPECT_TRUE(cache.removeByName(u"A.PNG"));
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_NE(cache.find(u"a.png2"), nullptr);
  EXPECT_NE(cache.find(u"B.png"), nullptr) << "caseless";
  // Nothing of that name is left, so a second removal answers false.
  EXPECT_FALSE(cache.removeByName(u"a.png"));
}

// What the clock of the upload budget reads: the renderer below moves it on
// as if each call took time.
double fakeNow = 0.0;
// A plain function, so that it can be handed to UploadBudget as its clock. The tests do not set
// fakeNow back, so what counts is the time passed and not the reading itself.
double fakeClock() { return fakeNow; }

// The arguments of one textureUpdateLevel() call. They are filled by position from a braced list,
// so the order of the fields must match that list.
struct LevelUpload {
  int32_t level, x, y, width, height;
};

// Answers uploads with 0, with which the loads below succeed, and keeps what was asked of it. It
// uploads nothing.
class UploadCountingRenderer : public Renderer {
public:
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    // Making a texture costs 10 on the clock, more than the 4 a frame is given, so the frame that
    // makes a page has nothing left for pieces.
    fakeNow += 10.0;
    ++created;
    return new Texture(format, flags, width, height);
  }
  int textureDrop(Texture*) override { return 0; }
  // An upload through this call is counted but costs no time and leaves no entry in levels.
  int textureUpdateRect(Texture*, int32_t, int32_t, int32_t width, int32_t height, const void*) override {
    lastWidth = width;
    lastHeight = height;
    ++uploads;
    return 0;
  }
  int textureUpdateLevel(Texture*, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                         const void*) override {
    // A piece costs 1, so a frame's budget of 4 holds four pieces.
    fakeNow += 1.0;
    levels.push_back({level, x, y, width, height});
    lastWidth = width;
    lastHeight = height;
    ++uploads;
    return 0;
  }
  bool prefersDedicatedTextures() override { return dedicated; }
  // The limit that the oversize warning quotes, and that the row of 2049 pixels crosses by one.
  int32_t maxTextureSize() override { return 2048; }
  int uploads = 0;
  int created = 0;
  int32_t lastWidth = 0;
  int32_t lastHeight = 0;
  bool dedicated = false;
  // Pieces in the order they arrived. Tests compare its size before and after a step to learn what
  // that step sent.
  std::vector<LevelUpload> levels;
};

class TextureCacheLoad : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/quarix-texture-cache-XXXXXX";
    // mkdtemp() writes the folder's final name over the X characters, so the pattern has to be a
    // writable array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = picture("red.png", 20, 10);
    // install() hands back the renderer that was in place, which TearDown() installs again.
    previous_ = services().install<Renderer>(&renderer_);
    // The budget has to be copied before the next line overwrites it.
    budget_ = textureCache().uploadBudget();
    textureCache().uploadBudget() = UploadBudget(4.0, fakeClock);
  }
  // The caches are cleared while the test's renderer is still installed, so textures it made are
  // not dropped through another one. The files go before the folder, because rmdir() removes empty
  // folders only.
  void TearDown() override {
    textureCache().clear();
    imageCache().clear();
    textureCache().uploadBudget() = budget_;
    services().install<Renderer>(previous_);
    for (const std::string& path : made_) std::remove(path.c_str());
    rmdir(folder_.c_str());
  }

  // An opaque red RGBA picture of the size, saved in the test's folder.
  std::string picture(const std::string& file, int32_t width, int32_t height) {
    const std::string path = folder_ + "/" + file;
    Image red(kImageRgba, width, height);
    // Steps from pixel to pixel, four bytes at a time, setting the first byte and the fourth.
    for (int64_t i = 0; i < red.byteSize; i += 4) red.pixels[i] = red.pixels[i + 3] = 255;
    // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and this
    // method returns a string.
    EXPECT_EQ(saveImage(path.c_str(), red, 1.0f), 0);
    made_.push_back(path);
    return path;
  }

  std::u16string name() const { return detail::pathFromUtf8(path_); }

  UploadCountingRenderer renderer_;
  Renderer* previous_ = nullptr;
  // The 0.0 merely makes the member constructible; SetUp() replaces it with the saved budget.
  UploadBudget budget_{0.0};
  std::string folder_;
  std::string path_;
  std::vector<std::string> made_;
};

TEST_F(TextureCacheLoad, SharesOneBorderedSlotPerFileAndSize) {
  TextureCachePointer first = getOrCreateTexture(name(), 0, 0, false);
  TextureCachePointer second = getOrCreateTexture(name(), 0, 0, false);
  // Both calls give the same key, so they share one entry and the second load() finds the work
  // done.
  EXPECT_EQ(first, second);
  ASSERT_TRUE(first->load());
  ASSERT_NE(first->slot(), nullptr);
  EXPECT_TRUE(second->load());
  EXPECT_EQ(renderer_.uploads, 1) << "loaded once";
  // The slot is 16 wider than the picture: 20 + 16 = 36.
  EXPECT_EQ(first->slot()->width, 36);
  EXPECT_EQ(renderer_.lastWidth, 36) << "uploaded with its border";
  EXPECT_NE(first->slot()->flags & kSlotBordered, 0);

  // The mipmap flag is part of the key, so the same file gets a second entry with its own slot.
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
  // Without a border the slot and its page are exactly as wide as the picture.
  EXPECT_EQ(entry->slot()->width, 20);
  EXPECT_EQ(entry->slot()->page->width, 20);
}

TEST_F(TextureCacheLoad, FreesItsSlotWhenDropped) {
  const size_t pagesBefore = textureAtlas().pages().size();
  {
    // Two references hold the entry: the cache's, which removeByName() gives up, and this local
    // one, which ends with the block. The page is therefore checked after the closing brace.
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
  // Asking again gives the same answer, and the count of uploads below covers both attempts.
  EXPECT_FALSE(entry->load());
  EXPECT_EQ(renderer_.uploads, 0);
}

TEST_F(TextureCacheLoad, WarnsOfSizesByTheTextureThePictureTakes) {
  // The rows sit on either side of the limits. The border adds 16, so 1008 becomes 1024 and still
  // shares a page, while 1009 becomes 1025 and takes its own, where the border no longer counts. A
  // texture 1024 wide gives no warning and one 1025 wide does.
  const struct {
    int32_t width, height;
    bool dedicatedRenderer;
    bool recommended, maximum;
    const char* why;
  } rows[] = {
      {1024, 672, false, false, false, "a page of its own of exactly its size: no border to count"},
      {1008, 1008, false, false, false, "with its border just fills a shared 1024 page"},
      {1009, 40, false, false, false, "too wide for a shared page with its border: a page of its own"},
      {1025, 40, false, true, false, "wider than recommended"},
      {1024, 1024, true, false, false, "the renderer's own pages carry no border"},
      {2049, 8, false, true, true, "beyond the renderer's largest texture"},
  };
  for (const auto& row : rows) {
    // A new capture for each row, so that a warning of an earlier row cannot satisfy a later one.
    LogCapture log;
    renderer_.dedicated = row.dedicatedRenderer;
    // The size in the file name gives each row its own file and cache key. With a shared name a
    // row would get the entry that is already loaded.
    const std::string file = std::to_string(row.width) + "x" + std::to_string(row.height) + ".png";
    TextureCachePointer entry = getOrCreateTexture(detail::pathFromUtf8(picture(file, row.width, row.height)), 0, 0,
                                                   false);
    ASSERT_TRUE(entry->load()) << row.why;
    EXPECT_EQ(log.contains("exceeds the recommended texture size"), row.recommended) << row.why;
    EXPECT_EQ(log.contains("exceeds the maximum texture size for graphics card (2048x2048)."), row.maximum)
        << row.why;
  }
}

// Frames of a step load: pieces uploaded in each, the page made in which.
struct StepFrames {
  // Indexed by frame, with 0 for a frame that sent nothing.
  std::vector<size_t> pieces;
  // Stays -1 when no page was made.
  int creationFrame = -1;
  bool done = false;
};

// Plays the frame loop for one entry until it is loaded. The cap on frames makes a load that does
// not finish end as a failed test instead of a hang.
StepFrames stepUntilDone(TextureCacheEntry& entry, UploadCountingRenderer& renderer, int frames) {
  StepFrames seen;
  for (int frame = 0; frame < frames && !seen.done; ++frame) {
    // Comes before the step, so that the step works with a new frame's share of the budget.
    textureCache().update();
    const size_t before = renderer.levels.size();
    const int createdBefore = renderer.created;
    seen.done = entry.loadStep();
    if (renderer.created != createdBefore) seen.creationFrame = frame;
    seen.pieces.push_back(renderer.levels.size() - before);
    EXPECT_EQ(entry.slot() == nullptr, !seen.done) << "a slot shows only once it is all up";
    // The loader threads decode and lay out meanwhile.
    if (!seen.done && seen.pieces.back() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return seen;
}

TEST_F(TextureCacheLoad, AStepLoadGoesUpAShareOfAFrameAtATime) {
  // 1100 × 700: a page of its own, eleven levels.
  TextureCachePointer entry =
      getOrCreateTexture(detail::pathFromUtf8(picture("large.png", 1100, 700)), 0, 0, true);
  const StepFrames seen = stepUntilDone(*entry, renderer_, 20000);
  ASSERT_TRUE(seen.done);
  ASSERT_GE(seen.creationFrame, 0);
  EXPECT_EQ(seen.pieces[static_cast<size_t>(seen.creationFrame)], 0u) << "the page's storage takes its own frame";
  // 4 ms a frame, 1 ms a piece: four pieces in each frame that uploads, the
  // last excepted.
  size_t uploadingFrames = 0;
  // Once the page exists the pixels are ready, so from the next frame on no frame may fall short
  // of four pieces except the last, which takes what remains.
  for (size_t frame = static_cast<size_t>(seen.creationFrame) + 1; frame < seen.pieces.size(); ++frame) {
    if (frame + 1 < seen.pieces.size()) {
      EXPECT_EQ(seen.pieces[frame], 4u) << "frame " << frame;
    }
    uploadingFrames += seen.pieces[frame] != 0;
  }
  // Eleven levels need at least eleven pieces, and 4 + 4 + 3 already makes three frames.
  EXPECT_GT(uploadingFrames, 2u);

  // The pieces cover each level's rectangle row after row, level 0 first.
  ASSERT_FALSE(renderer_.levels.empty());
  int32_t level = 0, width = 1100, height = 700, row = 0;
  for (const LevelUpload& piece : renderer_.levels) {
    // The level's rows are complete, so the next piece must open the following level at half the
    // size, rounded down and at least 1. From 1100 x 700 this runs 550 x 350, 275 x 175, 137 x 87
    // and so on to 2 x 1 and 1 x 1, which is level 10.
    if (row == height) {
      ++level;
      width = std::max(1, width / 2);
      height = std::max(1, height / 2);
      row = 0;
    }
    ASSERT_EQ(piece.level, level);
    EXPECT_EQ(piece.x, 0);
    EXPECT_EQ(piece.width, width);
    EXPECT_EQ(piece.y, row);
    row += piece.height;
  }
  EXPECT_EQ(level, 10);
  EXPECT_EQ(row, 1) << "down to 1 x 1";
  // A finished entry answers true again when stepped.
  EXPECT_TRUE(entry->loadStep());
}

TEST_F(TextureCacheLoad, LoadingAtOnceFinishesAStepLoadAndUploadsEachLevelWhole) {
  TextureCachePointer entry =
      getOrCreateTexture(detail::pathFromUtf8(picture("large.png", 1100, 700)), 0, 0, true);
  // Stops soon after the second piece, so that load() meets an entry whose level 0 is partly up.
  for (int frame = 0; frame < 20000 && renderer_.levels.size() < 2; ++frame) {
    textureCache().update();
    entry->loadStep();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_GE(renderer_.levels.size(), 2u) << "under way";
  ASSERT_LT(renderer_.levels.back().y + renderer_.levels.back().height, 700);
  const size_t before = renderer_.levels.size();
  ASSERT_TRUE(entry->load()) << "the rest at once, in this frame's share or not";
  // One piece for the remaining rows of level 0 and one for each of ten levels make 11, far more
  // than the four a frame's budget allows.
  EXPECT_EQ(renderer_.levels.size(), before + 11) << "the rest of level 0, then levels 1 to 10 whole";
  // The first piece from load() starts at the row where the last step ended, so no row is sent
  // twice or left out.
  EXPECT_EQ(renderer_.levels[before].y, renderer_.levels[before - 1].y + renderer_.levels[before - 1].height);
  EXPECT_NE(entry->slot(), nullptr);

  TextureCachePointer small = getOrCreateTexture(name(), 0, 0, true);
  const size_t smallBefore = renderer_.levels.size();
  ASSERT_TRUE(small->load());
  // The picture's 10 rows and 16 of border.
  EXPECT_EQ(renderer_.levels[smallBefore].height, 26) << "at once: the bordered slot's rows in one piece";
}

TEST_F(TextureCacheLoad, AnEntryDroppedDuringItsStepLoadGivesItsPageBack) {
  const size_t pagesBefore = textureAtlas().pages().size();
  const std::u16string large = detail::pathFromUtf8(picture("large.png", 1100, 700));
  {
    TextureCachePointer entry = getOrCreateTexture(large, 0, 0, true);
    // Ends as soon as the atlas has one page more, which leaves the entry holding a page in the
    // middle of its load.
    for (int frame = 0; frame < 20000 && textureAtlas().pages().size() == pagesBefore; ++frame) {
      entry->loadStep();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(textureAtlas().pages().size(), pagesBefore + 1) << "its slot is allocated";
    // The cache lets go first; the local pointer is the last owner, and its end gives the page
    // back.
    EXPECT_TRUE(textureCache().removeByName(large));
  }
  EXPECT_EQ(textureAtlas().pages().size(), pagesBefore);
}

}  // namespace
}  // namespace quarix
