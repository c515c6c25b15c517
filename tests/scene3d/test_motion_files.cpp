// Motion files by extension, the motion cache's entries, and the seeds of
// the readers' fuzz targets, which must be the files the tests write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assets/file_cache.h"
#include "common/temp_dir.h"
#include "log_capture.h"
#include "motion_fixtures.h"
#include "scene3d/motion_cache.h"
#include "scene3d/motion_files.h"
#include "scene3d/motion_keys.h"
#include "support/memory.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// Loads and saves motions by file name, follows cache entries through their states, and compares
// the fuzz seeds on disk with freshly generated bytes. Loading by extension works on bytes in
// memory, while saving and the cache use real files in a temporary folder. Each outcome is checked
// together with its exact log lines, so log.take() is called first wherever earlier steps may have
// logged something.
class MotionFilesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }

  test::TempDir dir;
  test::LogCapture log;
};

// The name only selects the reader and becomes the motion's name; no such file has to exist. The
// caller owns the result, and a refused load gives an empty pointer.
std::unique_ptr<Motion> load(const std::u16string& name, const std::string& bytes) {
  return std::unique_ptr<Motion>(
      loadMotionFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
}

TEST_F(MotionFilesTest, NamesChooseTheReaderByExtension) {
  const std::string htr = test::sampleHtr();
  const std::vector<uint8_t> packaged = test::sampleMotionPackage().bytes();
  const std::string qvx(packaged.begin(), packaged.end());

  std::unique_ptr<Motion> upper = load(u"moves/Walk.HTR", htr);
  ASSERT_NE(upper, nullptr) << "extensions are compared without case";
  EXPECT_EQ(upper->name, u"moves/Walk.HTR");
  EXPECT_EQ(upper->bones.size(), 2u);
  std::unique_ptr<Motion> package = load(u"run.Qvx", qvx);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->name, u"run.Qvx");
  // Drops whatever the two loads logged, so that each refusal below is compared with its own line
  // alone.
  log.take();

  struct Refused {
    const char16_t* name;
    const char* logged;
  };
  // In moves.htr/walk the dot belongs to the folder, so the extension must be looked for after the
  // last slash. The bz3 name is accepted, but its reader then refuses the HTR bytes it is given.
  const Refused refused[] = {
      {u"walk", "warning: loadMotionFile('walk'): not a motion file name"},
      {u"walk.txt", "warning: loadMotionFile('walk.txt'): not a motion file name"},
      {u"moves.htr/walk", "warning: loadMotionFile('moves.htr/walk'): not a motion file name"},
      {u"hero.bz3", "warning: Corrupted bz3"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(load(r.name, htr), nullptr);
    EXPECT_EQ(log.take(), std::vector<std::string>{r.logged});
  }
}

TEST_F(MotionFilesTest, OnlyHtrIsSaved) {
  std::unique_ptr<Motion> motion = load(u"walk.htr", test::uniformHtr());
  ASSERT_NE(motion, nullptr);
  log.take();
  // The upper-case extension must choose the writer just as it chooses the reader.
  EXPECT_EQ(saveMotionFile(utf8StringToWide(dir.file("copy.HTR")), *motion), 0);
  std::unique_ptr<Motion> back = load(u"copy.htr", test::readFile(dir.file("copy.HTR")));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->bones.size(), motion->bones.size());
  log.take();

  // Nothing is written for these: they answer -1, not success.
  struct Refused {
    const char* name;
    const char* logged;
  };
  // The % stands for the full path, which is known only once the temporary folder exists; it is
  // replaced before comparing.
  const Refused refused[] = {
      {"copy.bz3", "info: not implemented"},
      {"copy.B3D", "info: not implemented"},
      {"copy.qvx", "info: not implemented"},
      {"copy.txt", "info: saveMotionFile('%'): not a motion file name"},
  };
  for (const Refused& r : refused) {
    const std::string path = dir.file(r.name);
    EXPECT_EQ(saveMotionFile(utf8StringToWide(path), *motion), -1) << r.name;
    std::string expected = r.logged;
    if (const size_t mark = expected.find('%'); mark != std::string::npos) expected.replace(mark, 1, path);
    EXPECT_EQ(log.take(), std::vector<std::string>{expected});
    // Guards against a writer that creates or fills the file before finding out that it cannot
    // save the format.
    EXPECT_TRUE(test::readFile(path).empty()) << r.name;
  }
}

TEST_F(MotionFilesTest, CacheEntriesLoadOnceAndKeepTheirFailures) {
  const std::string walk = dir.file("walk.htr");
  test::writeFile(walk, test::sampleHtr());
  MotionCachePointer entry = getMotion(utf8StringToWide(walk));
  EXPECT_EQ(getMotion(utf8StringToWide(walk)), entry) << "one entry per name";
  // Asking for an entry reads nothing; the file is opened by load().
  EXPECT_EQ(entry->state(), kEntryNew);
  EXPECT_TRUE(entry->purgeable());
  // Stops the test on failure, since the motion is dereferenced below.
  ASSERT_TRUE(entry->load());
  EXPECT_EQ(entry->state(), kEntryLoaded);
  Motion* motion = entry->motion();
  ASSERT_NE(motion, nullptr);
  // Linked and given its rest pose.
  EXPECT_EQ(motion->root, motion->findBone(u"hips"));
  EXPECT_EQ(motion->findBone(u"leftleg")->parent, motion->root);
  EXPECT_FLOAT_EQ(motion->root->baseMatrix.m[12], 10.0f + 10.0f) << "rest position plus the first key";
  // A second load succeeds without replacing the motion, so pointers taken after the first one
  // stay good.
  EXPECT_TRUE(entry->load());
  EXPECT_EQ(entry->motion(), motion);

  struct Failure {
    const char* what;
    std::string file;      // written under the name unless empty
    int32_t state;
    const char* logged;    // the load's own line, or ""
  };
  // Three ways to fail: the file is not there; the reader logs its own line and returns nothing,
  // so the entry's line follows as a second; or the reader throws a text, which load() catches and
  // puts into its warning.
  const Failure failures[] = {
      {"a missing file", "", kEntryCannotOpen, "warning: MotionCacheEntry::load('%'): the file cannot be read"},
      {"a refused file", "[SegmentNames&Hierarchy]\nroot\tGLOBAL\n[root]\n\n", kEntryDecodeFailed,
       "warning: Corrupted htr\nwarning: MotionCacheEntry::load('%'): no motion was read"},
      {"a thrown text", "[SegmentNames&Hierarchy]\n\n", kEntryDecodeFailed,
       "warning: MotionCacheEntry::load('%'): invalid file format"},
  };
  int n = 0;
  for (const Failure& f : failures) {
    // Every failure needs a name of its own, because the cache keeps one entry per name and a
    // failed entry stays failed.
    const std::string path = dir.file("failed" + std::to_string(n++) + ".htr");
    if (!f.file.empty()) test::writeFile(path, f.file);
    MotionCachePointer failed = getMotion(utf8StringToWide(path));
    log.take();
    EXPECT_FALSE(failed->load()) << f.what;
    EXPECT_EQ(failed->state(), f.state) << f.what;
    EXPECT_EQ(failed->motion(), nullptr);
    const std::vector<std::string> lines = log.take();
    std::string expected = f.logged;
    if (const size_t mark = expected.find('%'); mark != std::string::npos) expected.replace(mark, 1, path);
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : "\n") + line;
    EXPECT_EQ(joined, expected) << f.what;
    // Never tried again, even once the file is there.
    test::writeFile(path, test::sampleHtr());
    // The file is now valid, so a new attempt would succeed; false and the old state show that
    // none is made.
    EXPECT_FALSE(failed->load()) << f.what;
    EXPECT_EQ(failed->state(), f.state) << f.what;
  }
}

// The seeds of the fuzz targets are these files: QUARIX_WRITE_MOTION_SEEDS=1
// writes them again.
TEST_F(MotionFilesTest, FuzzSeedsAreTheFilesTheTestsWrite) {
  // One package serves both qvx seeds, once as its bare bytes and once wrapped, so the two differ
  // only in the wrapping.
  const test::MotionPackage packaged = test::sampleMotionPackage();
  const std::vector<uint8_t> bare = packaged.bytes();
  const std::vector<uint8_t> wrapped = packaged.asPackage();
  struct Seed {
    const char* name;
    std::string bytes;
  };
  const Seed seeds[] = {
      {"htr/sample.htr", test::sampleHtr()},
      {"htr/uniform.htr", test::uniformHtr()},
      {"qvx/sample.qvx", std::string(bare.begin(), bare.end())},
      {"qvx/packaged.qvx", std::string(wrapped.begin(), wrapped.end())},
  };
  const std::string folder = QUARIX_MOTION_SEEDS;
  // Only the presence of the variable counts: setting it to 0 rewrites the seeds too.
  const bool rewrite = std::getenv("QUARIX_WRITE_MOTION_SEEDS") != nullptr;
  for (const Seed& seed : seeds) {
    const std::string path = folder + "/" + seed.name;
    if (rewrite) test::writeFile(path, seed.bytes);
    // Without the rewrite, a change to a fixture fails here until the stored seed is renewed; with
    // it, this reads back what was just written.
    EXPECT_EQ(test::readFile(path), seed.bytes) << path << ": run with QUARIX_WRITE_MOTION_SEEDS=1";
  }
}

}  // namespace
}  // namespace quarix
