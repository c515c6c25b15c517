/*
 * Checks how picture requests are keyed, shared, loaded and remembered by the image cache, and how
 * thumbnails are made or found in the desktop's thumbnail folders. A request goes from
 * getOrCreateImageEntry to an entry, whose load() takes either a thumbnail or the decoded file and
 * records the outcome as a state. The cache, the environment variables and the thumbnail provider
 * are shared by the whole process. Tests therefore use file names of their own, hold a
 * ThumbnailHome before they change a variable, and take their provider away again when done.
 */
#include "images/image_cache.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "image_test_support.h"
#include "images/image_files.h"
#include "images/thumbnails.h"
#include "support/md5.h"
#include "support/paths.h"

namespace quarix::test {
namespace {

// The cache and the thumbnail functions take UTF-16 names, while the temporary folder gives UTF-8
// paths.
std::u16string u16(const std::string& text) { return detail::pathFromUtf8(text); }

// Writes a solid picture of the given size and colour as a PNG file.
void writePicture(const std::string& path, uint32_t type, int32_t width, int32_t height, uint32_t colour) {
  ImagePtr image(newImage(type, width, height));
  // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
  // fails later for want of the file.
  ASSERT_TRUE(image);
  // Colours are written 0xRRGGBBAA; for a grey picture the value is the grey level itself, such as
  // 0x80.
  image->fill(colour);
  ASSERT_EQ(saveImage(path.c_str(), *image, 0.9f), 0) << path;
}

std::string md5HexOf(const std::string& text) { return md5Hex(text, false); }

// Points XDG_CACHE_HOME and HOME at temporary folders while a test runs.
class ThumbnailHome {
public:
  // Only remembers the current values. The test sets the variables itself, so this object has to
  // be constructed before the first setenv, or the test's own value would be the one restored.
  ThumbnailHome() {
    saveVariable("XDG_CACHE_HOME", savedCache_, hadCache_);
    saveVariable("HOME", savedHome_, hadHome_);
  }
  // Runs on an early return from a failed ASSERT too, so later tests in the process do not inherit
  // a temporary folder.
  ~ThumbnailHome() {
    restoreVariable("XDG_CACHE_HOME", savedCache_, hadCache_);
    restoreVariable("HOME", savedHome_, hadHome_);
  }
  // A copy would put the variables back as soon as it was destroyed, while the test still relied
  // on its own settings.
  ThumbnailHome(const ThumbnailHome&) = delete;
  ThumbnailHome& operator=(const ThumbnailHome&) = delete;

  // Stores a thumbnail of the given size for the file URI under root/thumbnails/folder.
  static void storeThumbnail(const std::string& root, const char* folder, const std::string& uri, int32_t width,
                             int32_t height, uint32_t colour) {
    const std::string dir = root + "/thumbnails/" + folder;
    std::filesystem::create_directories(dir);
    // The file name is the MD5 of the URI, not of the path, so the caller must pass exactly the
    // escaped URI that the lookup will build.
    writePicture(dir + "/" + md5HexOf(uri) + ".png", kImageRgba, width, height, colour);
  }

private:
  static void saveVariable(const char* name, std::string& saved, bool& had) {
    const char* value = std::getenv(name);
    // Kept apart from the text because an unset variable and an empty one are different, and
    // restoring must not turn one into the other.
    had = value != nullptr;
    // The text is copied, since the pointer from getenv may no longer be valid after a later
    // setenv.
    if (had) saved = value;
  }
  static void restoreVariable(const char* name, const std::string& saved, bool had) {
    if (had) {
      setenv(name, saved.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::string savedCache_, savedHome_;
  bool hadCache_ = false, hadHome_ = false;
};

TEST(ImageCacheKeys, NameThenSeparatorThenSize) {
  struct Case {
    int32_t width, height;
    // The expected literals are split after \x01 because a hex escape takes every hex digit that
    // follows; unsplit, the 120 would become part of the escape. The table also shows that one
    // non-zero side is enough to add the size, and that 0x0 leaves the bare name.
    std::u16string key;
  } cases[] = {
      {0, 0, u"Pics/A.png"},
      {120, 90, u"Pics/A.png\x01" u"120x90"},
      {0, 50, u"Pics/A.png\x01" u"0x50"},
      {121, 0, u"Pics/A.png\x01" u"121x0"},
      {1, 1, u"Pics/A.png\x01" u"1x1"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(imageCacheKey(u"Pics/A.png", c.width, c.height) == c.key) << c.width << "x" << c.height;
  }
}

TEST(ImageCacheEntries, OneEntryPerSizeCaselessAndRemovedTogether) {
  const std::u16string name = u"/nowhere/Cache-Keys/Photo.PNG";
  ImageCachePointer small = getOrCreateImageEntry(name, 100, 100);
  ImageCachePointer other = getOrCreateImageEntry(name, 200, 150);
  ImageCachePointer whole = getOrCreateImageEntry(name, 0, 0);
  EXPECT_NE(small, other);
  EXPECT_NE(small, whole);
  EXPECT_NE(other, whole);
  // The same name in other letter case and at the same size gives the very same entry, not an
  // equal one.
  EXPECT_EQ(getOrCreateImageEntry(u"/nowhere/cache-keys/photo.png", 100, 100), small);
  EXPECT_TRUE(small->name() == name);  // loading uses the name as given
  EXPECT_EQ(small->requestedWidth(), 100);
  EXPECT_EQ(small->requestedHeight(), 100);
  // Creating an entry reads nothing; the file here does not even exist.
  EXPECT_FALSE(small->isLoaded());

  // A file whose name only starts the same keeps its entry.
  ImageCachePointer longer = getOrCreateImageEntry(name + u"2", 0, 0);
  // One call drops the 100x100, 200x150 and unsized entries together, and matches the name without
  // regard to case.
  EXPECT_TRUE(imageCache().remove(u"/NOWHERE/cache-keys/photo.png"));
  EXPECT_EQ(imageCache().find(imageCacheKey(name, 100, 100)), nullptr);
  EXPECT_EQ(imageCache().find(imageCacheKey(name, 200, 150)), nullptr);
  // The key of an unsized request is the name alone, so this looks for the entry held in whole.
  EXPECT_EQ(imageCache().find(name), nullptr);
  EXPECT_EQ(imageCache().find(name + u"2"), longer);
  // Nothing is left under this name, so a second removal reports false, although the longer name
  // is still cached.
  EXPECT_FALSE(imageCache().remove(name));
}

// Small boxes are answered by the thumbnail (RGBA, shrunk into the box);
// larger or unlimited requests decode the file (RGB, the decoder's fit).
TEST(ImageCacheLoad, BoxesChooseThumbnailOrDecode) {
  TempDir dir;
  const std::string file = dir.file("wide.png");
  // The 2:1 shape makes the results easy to follow: height 1 gives width 2, and width 121 gives
  // 60.5, cut to 60.
  writePicture(file, kImageRgb, 200, 100, 0x336699FF);
  struct Case {
    int32_t width, height;
    uint32_t type;
    int32_t gotWidth, gotHeight;
  } cases[] = {
      {100, 100, kImageRgba, 100, 50},  // thumbnail
      {120, 120, kImageRgba, 120, 60},  // the largest thumbnail box
      {120, 1, kImageRgba, 2, 1},       // a thin box still keeps the proportions
      {121, 100, kImageRgb, 121, 60},   // decoded and fitted
      {100, 0, kImageRgb, 100, 50},     // one open side: decoded
      {0, 0, kImageRgb, 200, 100},      // whole picture
  };
  for (const Case& c : cases) {
    // Each case has its own size and so its own entry; with a repeated size the second case would
    // get the first one's finished result.
    ImageCachePointer entry = getOrCreateImageEntry(u16(file), c.width, c.height);
    ASSERT_TRUE(entry->load()) << c.width << "x" << c.height;
    const Image* image = entry->image();
    ASSERT_NE(image, nullptr);
    // The file is RGB, so an RGBA result shows that the thumbnail route was taken.
    EXPECT_EQ(image->type, c.type) << c.width << "x" << c.height;
    EXPECT_EQ(image->width, c.gotWidth) << c.width << "x" << c.height;
    EXPECT_EQ(image->height, c.gotHeight) << c.width << "x" << c.height;
    EXPECT_EQ(entry->state(), kEntryLoaded);
    EXPECT_TRUE(entry->load());  // loaded stays loaded
  }
}

TEST(ImageCacheLoad, FailuresKeepTheirReasonAndAreNotRetried) {
  TempDir dir;
  writeFile(dir.file("junk.png"), "this is not a picture at all");
  std::filesystem::create_directory(dir.file("folder"));
  writeFile(dir.file("notes.txt"), "plain text without a thumbnail");
  struct Case {
    std::string name;
    int32_t width, height;
    // A missing .png reports that it cannot be opened, but a missing .txt gets the same state as a
    // text file that exists without a thumbnail.
    int32_t state;
  } cases[] = {
      {"missing.png", 0, 0, kEntryCannotOpen},
      {"missing.png", 50, 50, kEntryCannotOpen},  // no thumbnail, then the file is read
      {"junk.png", 0, 0, kEntryDecodeFailed},
      {"junk.png", 60, 60, kEntryDecodeFailed},
      {"missing.txt", 0, 0, kEntryDecodeFailed},
      {"notes.txt", 0, 0, kEntryDecodeFailed},
      {"folder", 0, 0, kEntryDecodeFailed},
      {"folder", 32, 32, kEntryDecodeFailed},
  };
  ThumbnailHome home;
  // Points the lookup at a folder that is never created, so a thumbnail in the user's real cache
  // cannot turn one of these failures into a success.
  setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
  for (const Case& c : cases) {
    ImageCachePointer entry = getOrCreateImageEntry(u16(dir.file(c.name)), c.width, c.height);
    EXPECT_FALSE(entry->load()) << c.name;
    EXPECT_EQ(entry->state(), c.state) << c.name << " " << c.width << "x" << c.height;
    EXPECT_EQ(entry->image(), nullptr);
  }

  // Once failed, the file is not looked at again even when it appears.
  ImageCachePointer late = getOrCreateImageEntry(u16(dir.file("missing.png")), 0, 0);
  writePicture(dir.file("missing.png"), kImageRgb, 4, 4, 0xFFFFFFFF);
  EXPECT_FALSE(late->load());
  EXPECT_EQ(late->state(), kEntryCannotOpen);
}

TEST(ImageCacheLoad, LoaderThreadLoadsQueuedEntry) {
  TempDir dir;
  writePicture(dir.file("async.png"), kImageGrey, 8, 6, 0x80);
  ImageCachePointer entry = getOrCreateImageEntry(u16(dir.file("async.png")), 0, 0);
  // False means the picture is not ready yet and has been queued; once it is loaded, the same call
  // at the end of the test returns true.
  EXPECT_FALSE(imageCache().loadAsync(entry));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Stops on success, on a state beyond kEntryLoaded, or after ten seconds, so a failed load or a
  // stuck thread cannot hang the run.
  while (!entry->isLoaded() && entry->state() <= kEntryLoaded && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Has to be an ASSERT, because the next lines use the image through its pointer.
  ASSERT_TRUE(entry->isLoaded());
  EXPECT_EQ(entry->image()->width, 8);
  EXPECT_EQ(entry->image()->height, 6);
  EXPECT_TRUE(imageCache().loadAsync(entry));
}

TEST(Thumbnails, PictureShrunkIntoBoxAsRgba) {
  struct Case {
    uint32_t type;
    uint32_t colour;
    // The tighter side decides: 30x90 in a 100x30 box is scaled by a third to 10x30. For 1000x1 in
    // 5x5 the height would come to 0.005 and is held at 1.
    int32_t width, height, boxWidth, boxHeight, gotWidth, gotHeight;
    uint8_t rgba[4];
  } cases[] = {
      {kImageRgb, 0x0A141EFF, 64, 32, 16, 16, 16, 8, {10, 20, 30, 255}},
      {kImageGrey, 0x40, 30, 90, 100, 30, 10, 30, {0x40, 0x40, 0x40, 255}},
      {kImageRgba, 0x01020380, 10, 10, 120, 120, 10, 10, {1, 2, 3, 0x80}},  // never enlarged
      {kImageRgb, 0xFF0000FF, 1000, 1, 5, 5, 5, 1, {255, 0, 0, 255}},       // at least one pixel high
  };
  for (const Case& c : cases) {
    ImagePtr source(newImage(c.type, c.width, c.height));
    ASSERT_TRUE(source);
    source->fill(c.colour);
    ImagePtr thumbnail(shrinkToRgbaThumbnail(*source, c.boxWidth, c.boxHeight));
    ASSERT_TRUE(thumbnail) << c.width << "x" << c.height;
    EXPECT_EQ(thumbnail->type, kImageRgba);
    EXPECT_EQ(thumbnail->width, c.gotWidth) << c.width << "x" << c.height;
    EXPECT_EQ(thumbnail->height, c.gotHeight) << c.width << "x" << c.height;
    // The source is one solid colour, so shrinking must leave every pixel equal to it, and i % 4
    // picks the channel to compare.
    for (int64_t i = 0; i < thumbnail->byteSize; ++i) {
      ASSERT_EQ(thumbnail->pixels[i], c.rgba[i % 4]) << "byte " << i << " of " << c.width << "x" << c.height;
    }
  }
}

TEST(Thumbnails, DesktopCacheFoundByUriDigest) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("my docs"));
  const std::string document = dir.file("my docs/report #1.txt");
  writeFile(document, "a document");
  // Spaces and '#' are escaped in the URI the thumbnail's name digests.
  const std::string uri = "file://" + dir.path() + "/my%20docs/report%20%231.txt";
  EXPECT_EQ(fileUriOf(u16(document)), uri);

  ThumbnailHome home;
  const std::string cacheHome = dir.file("xdg");
  // The two stored pictures differ in colour, so the red byte, 0x11 or 0x44, tells which folder
  // was read.
  ThumbnailHome::storeThumbnail(cacheHome, "normal", uri, 128, 64, 0x112233FF);
  ThumbnailHome::storeThumbnail(cacheHome, "large", uri, 256, 128, 0x445566FF);
  setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);

  // Small boxes read the normal folder, bigger ones (and no size: 256) the large one.
  struct Case {
    int32_t width, height, gotWidth, gotHeight;
    uint8_t red;
  } cases[] = {{60, 60, 60, 30, 0x11}, {0, 0, 256, 128, 0x44}, {200, 0, 200, 100, 0x44}};
  for (const Case& c : cases) {
    ImagePtr thumbnail(loadShellThumbnail(u16(document), c.width, c.height));
    ASSERT_TRUE(thumbnail) << c.width << "x" << c.height;
    EXPECT_EQ(thumbnail->type, kImageRgba);
    EXPECT_EQ(thumbnail->width, c.gotWidth);
    EXPECT_EQ(thumbnail->height, c.gotHeight);
    EXPECT_EQ(thumbnail->pixels[0], c.red);
  }

  // Through the cache: a document at no size is its thumbnail.
  ImageCachePointer entry = getOrCreateImageEntry(u16(document), 0, 0);
  ASSERT_TRUE(entry->load());
  EXPECT_EQ(entry->image()->width, 256);

  // Without XDG_CACHE_HOME the folder under HOME is used, whichever size it holds.
  unsetenv("XDG_CACHE_HOME");
  const std::string other = dir.file("other.odt");
  writeFile(other, "another document");
  // Stored only as large, while a 100x100 request would look in the normal folder first; it is
  // found all the same and shrunk from 256 to 100.
  ThumbnailHome::storeThumbnail(dir.file("home/.cache"), "large", fileUriOf(u16(other)), 256, 256, 0x778899FF);
  setenv("HOME", dir.file("home").c_str(), 1);
  ImagePtr fromHome(loadShellThumbnail(u16(other), 100, 100));
  ASSERT_TRUE(fromHome);
  EXPECT_EQ(fromHome->width, 100);
  EXPECT_EQ(fromHome->pixels[0], 0x77);
}

TEST(Thumbnails, FoldersAndUnknownFilesHaveNone) {
  TempDir dir;
  ThumbnailHome home;
  setenv("XDG_CACHE_HOME", dir.file("xdg").c_str(), 1);
  std::filesystem::create_directories(dir.file("folder"));
  // Even a stored thumbnail does not stand for a folder.
  ThumbnailHome::storeThumbnail(dir.file("xdg"), "normal", fileUriOf(u16(dir.file("folder"))), 16, 16, 0xFFFFFFFF);
  writeFile(dir.file("plain.txt"), "no thumbnail stored");
  // Three different reasons for no thumbnail: a folder even though one is stored for it, a file
  // with none stored, and a file that does not exist.
  EXPECT_EQ(loadShellThumbnail(u16(dir.file("folder")), 64, 64), nullptr);
  EXPECT_EQ(loadShellThumbnail(u16(dir.file("plain.txt")), 64, 64), nullptr);
  EXPECT_EQ(loadShellThumbnail(u16(dir.file("absent.txt")), 0, 0), nullptr);
}

// Throws on every request, to show that loadShellThumbnail catches a provider's exception instead
// of passing it on to its caller.
class ThrowingProvider : public ThumbnailProvider {
public:
  Image* thumbnail(const std::u16string&, int32_t, int32_t) override { throw std::runtime_error("broken"); }
};

TEST(Thumbnails, ProviderFaultIsLoggedAndGivesNone) {
  LogCapture log;
  ThrowingProvider throwing;
  // The provider is set by pointer to a local object, so it must be taken away before the object
  // goes out of scope.
  setThumbnailProvider(&throwing);
  ImagePtr thumbnail(loadShellThumbnail(u"/tmp/anything.doc", 32, 32));
  setThumbnailProvider(nullptr);
  EXPECT_EQ(thumbnail, nullptr);
  EXPECT_TRUE(log.has("Exception caught loading thumbnail '/tmp/anything.doc'")) << log.text();

  NullThumbnailProvider none;
  setThumbnailProvider(&none);
  TempDir dir;
  // A readable picture well inside the box, so the null result comes from the provider and not
  // from the file.
  writePicture(dir.file("p.png"), kImageRgb, 4, 4, 0xFFFFFFFF);
  EXPECT_EQ(loadShellThumbnail(u16(dir.file("p.png")), 32, 32), nullptr);
  setThumbnailProvider(nullptr);
}

}  // namespace
}  // namespace quarix::test
