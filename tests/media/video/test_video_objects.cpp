// The video and webcam classes as the code generator lays them out must be the
// records the natives read; an object that goes takes its player and its
// frame's slot (or its player's window) with it.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/outside_tools.h"
#include "common/temp_dir.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "types/record_offsets.h"
#include "media/video/movie_player.h"
#include "media/video/native_movie_player.h"
#include "media/video/script/native_video_natives.h"
#include "media/video/script/video_natives.h"
#include "media/webcam/script/webcam_records.h"
#include "renderers/atlas/texture_atlas.h"
#include "support/memory.h"
#include "support/service_registry.h"
#include "window/child_windows.h"

namespace quarix {
namespace {

// A member by its name in the script class, with the offset the native record gives it.
struct ExpectedMember {
  const char* name;
  size_t offset;
};

struct ExpectedClass {
  const char* name;
  std::vector<ExpectedMember> members;
  // The size is compared apart from the offsets, since padding after the last member changes no
  // offset.
  size_t size;
};

TEST(VideoClasses, TheRecordsAreTheCompiledLayouts) {
  // The built-in classes have to be declared in an open scope and laid out before findClass and
  // typeSize can answer for them.
  Types types;
  types.beginModule("video");
  types.pushScope();
  types.declareBuiltinTypes();
  types.layoutPendingClasses(true);
  // The expected numbers come from offsetof and sizeof on the C++ records, not from literals, so a
  // field moved on one side only, in the record or in the class, fails here.
  const ExpectedClass classes[] = {
      {"video",
       {{"filename", offsetof(VideoRecord, filename)},
        {"MEDIA", offsetof(VideoRecord, media)},
        {"TEXTURE_CACHE_ENTRY", offsetof(VideoRecord, slot)},
        {"VIDEO_FRAME_UPDATED", offsetof(VideoRecord, frameUpdated)},
        {"state", offsetof(VideoRecord, state)},
        {"volume", offsetof(VideoRecord, volume)},
        {"looping", offsetof(VideoRecord, looping)}},
       sizeof(VideoRecord)},
      {"video_source",
       {{"MEDIA", offsetof(VideoSourceRecord, media)},
        {"filename", offsetof(VideoSourceRecord, filename)},
        {"state", offsetof(VideoSourceRecord, state)},
        {"volume", offsetof(VideoSourceRecord, volume)},
        {"looping", offsetof(VideoSourceRecord, looping)}},
       sizeof(VideoSourceRecord)},
      {"webcam",
       {{"index", offsetof(WebcamRecord, index)},
        {"MEDIA", offsetof(WebcamRecord, media)},
        {"TEXTURE_CACHE_ENTRY", offsetof(WebcamRecord, slot)},
        {"WEBCAM_FRAME_UPDATED", offsetof(WebcamRecord, frameUpdated)},
        {"state", offsetof(WebcamRecord, state)},
        {"volume", offsetof(WebcamRecord, volume)}},
       sizeof(WebcamRecord)},
      {"webcam_source",
       {{"MEDIA", offsetof(WebcamSourceRecord, media)},
        {"index", offsetof(WebcamSourceRecord, index)},
        {"state", offsetof(WebcamSourceRecord, state)},
        {"volume", offsetof(WebcamSourceRecord, volume)}},
       sizeof(WebcamSourceRecord)},
      {"native_video",
       {{"filename", offsetof(NativeVideoRecord, filename)},
        {"MEDIA", offsetof(NativeVideoRecord, media)},
        {"state", offsetof(NativeVideoRecord, state)},
        {"volume", offsetof(NativeVideoRecord, volume)},
        {"looping", offsetof(NativeVideoRecord, looping)}},
       sizeof(NativeVideoRecord)},
  };
  for (const ExpectedClass& expected : classes) {
    SCOPED_TRACE(expected.name);
    const TypeDescriptor* owner = types.findClass(expected.name);
    ASSERT_NE(owner, nullptr);
    test::expectOwnRecordMembers(owner, expected.members);
    EXPECT_EQ(types.typeSize(owner->code), expected.size);
  }
}

class VideoObjects : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, as the tests make script strings and need the
  // collector's memory ready.
  static void SetUpTestSuite() { gcInit(); }
  void SetUp() override {
    QUARIX_REQUIRE_TOOL("ffmpeg");
    const std::string script = std::string(QUARIX_VIDEO_TESTS) + "/make_clips.sh";
    int status = 0;
    // The clips are made again for each test, because googletest builds a new fixture, and with it
    // a new folder, every time. The script's error output is joined to its normal output.
    test::runCommand("bash " + script + " " + clips.path() + " 2>&1", &status);
    ASSERT_EQ(status, 0) << "the clips could not be made";
  }
  std::u16string clip(const char* name) const {
    const std::string path = clips.file(name);
    // Each byte becomes one UTF-16 unit without decoding, so the folder's path has to be plain
    // ASCII.
    return std::u16string(path.begin(), path.end());
  }
  test::TempDir clips;
};

ScriptString* scriptPath(const std::u16string& path) { return scriptStringFromWide(path); }

TEST_F(VideoObjects, AVideoThatGoesTakesItsPlayerAndItsSlot) {
  // The atlas is shared by the whole process and may already hold slots, so the test compares with
  // this count and not with zero.
  const size_t slotsBefore = textureAtlas().slots().size();
  VideoRecord video{};
  videoInit(&video);
  video.filename = scriptPath(clip("clip.mp4"));
  // Storing the name opens nothing; the player comes from this call, which the test makes itself
  // after the assignment.
  videoOnSetFilename(&video);
  ASSERT_NE(video.media, nullptr);
  EXPECT_EQ(moviePlayers(MovieLayout::kRgbaTopDown).size(), 1u);
  // The first draw makes the frame's slot (and draws nothing: no renderer).
  videoDraw(&video.base.base);
  ASSERT_NE(video.slot, nullptr);
  EXPECT_EQ(textureAtlas().slots().size(), slotsBefore + 1);
  videoDestroy(&video);
  EXPECT_EQ(video.media, nullptr);
  EXPECT_EQ(video.slot, nullptr);
  // The list of players is checked as well as the record's pointer: a pointer set to null would
  // not show that the player itself had gone.
  EXPECT_TRUE(moviePlayers(MovieLayout::kRgbaTopDown).empty());
  EXPECT_EQ(textureAtlas().slots().size(), slotsBefore);
}

TEST_F(VideoObjects, AVideoSourceThatGoesTakesItsPlayer) {
  VideoSourceRecord source{};
  videoSourceInit(&source);
  source.filename = scriptPath(clip("clip.avi"));
  videoSourceOnSetFilename(&source);
  ASSERT_NE(source.media, nullptr);
  // The pointer is taken as MediaCommon first, so that the step to its Image part can adjust the
  // address where the two differ.
  EXPECT_EQ(source.base.imageOut, static_cast<Image*>(static_cast<MediaCommon*>(source.media)));
  EXPECT_EQ(moviePlayers(MovieLayout::kBgrBottomUp).size(), 1u);
  videoSourceDestroy(&source);
  EXPECT_EQ(source.media, nullptr);
  // The source's output points into the player, so it has to be cleared along with it or it would
  // be left pointing at a deleted image.
  EXPECT_EQ(source.base.imageOut, nullptr);
  EXPECT_TRUE(moviePlayers(MovieLayout::kBgrBottomUp).empty());
}

// Child windows that only note what is asked of them.
class RecordingChildWindows : public ChildWindows {
public:
  uint32_t create(int32_t, int32_t, int32_t width, int32_t height) override {
    // Numbers start at 1 and are not used again, so 0 can stand for no window and a second window
    // is told from the first by its number.
    alive.push_back(++last);
    calls += "create " + std::to_string(width) + "x" + std::to_string(height) + ";";
    return last;
  }
  // Moves leave no trace in the calls, which keeps the expected text to creation, visibility and
  // destruction.
  void place(uint32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void show(uint32_t window, bool visible) override {
    calls += (visible ? "show " : "hide ") + std::to_string(window) + ";";
  }
  void destroy(uint32_t window) override {
    calls += "destroy " + std::to_string(window) + ";";
    std::erase(alive, window);
  }
  bool exists(uint32_t window) const override { return std::ranges::find(alive, window) != alive.end(); }
  std::vector<uint32_t> alive;
  std::string calls;
  uint32_t last = 0;
};

// A new file stops and deletes the old player and its window before the
// new one opens; an object that goes takes its player and window, once.
TEST_F(VideoObjects, ANativeVideoTakesItsPlayerAndWindowWhenItsFileChangesAndWhenItGoes) {
  RecordingChildWindows windows;
  // Installing hands back the service that was there before. It is put back at the end, because
  // this one lives on the test's stack.
  ChildWindows* previous = services().install<ChildWindows>(&windows);
  NativeVideoRecord video{};
  nativeVideoInit(&video);
  // Both values are set before the file, so the window and the player made for it have to pick
  // them up when they open.
  video.base.base.base.visible = false;
  video.looping = true;
  video.filename = scriptPath(clip("clip.avi"));
  nativeVideoOnSetFilename(&video);
  ASSERT_NE(video.media, nullptr);
  auto* first = static_cast<NativeMediaCommon*>(video.media);
  EXPECT_TRUE(first->looping);
  EXPECT_EQ(video.base.window, 1u);
  EXPECT_EQ(nativeMoviePlayers(MovieLayout::kBgrBottomUp).size(), 1u);
  video.filename = scriptPath(clip("clip.mp4"));
  nativeVideoOnSetFilename(&video);
  ASSERT_NE(video.media, nullptr);
  EXPECT_EQ(video.base.window, 2u);
  // The AVI clip plays bottom-up and the MP4 clip top-down, so the two lists tell the players
  // apart: the old one has left its list and the new one stands in the other.
  EXPECT_TRUE(nativeMoviePlayers(MovieLayout::kBgrBottomUp).empty());
  EXPECT_EQ(nativeMoviePlayers(MovieLayout::kRgbaTopDown).size(), 1u);
  nativeVideoDestroy(&video);
  EXPECT_EQ(video.media, nullptr);
  EXPECT_EQ(video.base.window, 0u);
  EXPECT_TRUE(nativeMoviePlayers(MovieLayout::kRgbaTopDown).empty());
  // Hidden from the start, as the object is.
  EXPECT_EQ(windows.calls, "create 64x48;hide 1;destroy 1;create 64x48;hide 2;destroy 2;");
  services().install<ChildWindows>(previous);
}

// The image a player offers is read by the window thread from one update
// to the next (uploads, image operations) while its thread decodes on:
// nothing may write into it meanwhile.
TEST_F(VideoObjects, ThePictureStaysAsItWasBetweenUpdates) {
  MoviePlayer* player = MoviePlayer::open(clip("moving.avi"), MovieLayout::kBgrBottomUp);
  ASSERT_NE(player, nullptr);
  player->play();
  int changes = 0;
  std::vector<uint8_t> held;
  for (int turn = 0; turn < 40; ++turn) {
    player->update();
    // There is no picture until the first one has been decoded and taken by an update, so early
    // turns only wait and compare nothing.
    if (player->pixels == nullptr) {
      usleep(20000);
      continue;
    }
    // A copy of the bytes, not the pointer, is kept: comparing the image with itself later would
    // hide a write into it.
    const std::vector<uint8_t> now(player->pixels, player->pixels + player->byteSize);
    if (!held.empty() && now != held) ++changes;
    // Two frames' time: the thread decodes and publishes meanwhile.
    usleep(80000);
    ASSERT_TRUE(std::equal(now.begin(), now.end(), player->pixels)) << "written while held, turn " << turn;
    held = now;
  }
  // Without this the test would pass on a player that stands still, since a picture that never
  // changes is never overwritten. 40 turns leave ample room above 10 for slow starts.
  EXPECT_GT(changes, 10) << "the pictures move on at each update";
  delete player;
}

}  // namespace
}  // namespace quarix
