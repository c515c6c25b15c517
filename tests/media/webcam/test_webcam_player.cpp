// The webcam player on made-up devices: the nearest capture size, the
// order the pixel formats are tried in and what the log says of it, the
// device list, and the frames (blue, green, red, rows bottom-up) in the
// two buffers the device thread hands over.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.h"
#include "media/webcam/script/webcam_natives.h"
#include "media/webcam/test_capture.h"
#include "media/webcam/webcam_player.h"
#include "renderers/atlas/texture_atlas.h"
#include "support/log.h"
#include "support/memory.h"

namespace quarix {
namespace {

TEST(CaptureSize, TheNearestSizeOfTheRanges) {
  // Least size, largest size and step: the widths offered are 160, 320, 480, 640, 800 and so on up
  // to 1280.
  const CaptureSizeRange steps{160, 120, 1280, 960, 160, 120};
  struct Case {
    const char* what;
    std::vector<CaptureSizeRange> ranges;
    int32_t width, height;
    ChosenCaptureSize chosen;
  };
  // For 700 the width 640 is 60 away and 800 is 100 away, so 640 wins. 400 lies 100 from both 300
  // and 500, and the earlier range keeps it. The flag tells that the result differs from the
  // request, in the height alone too, as with 640x500. Where nothing is on offer the request comes
  // back unchanged and the flag stays false.
  const Case cases[] = {
      {"offered exactly", {steps}, 640, 480, {640, 480, false}},
      {"the nearer width (640 before 800)", {steps}, 700, 500, {640, 480, true}},
      {"the width decides, not the height", {steps}, 640, 500, {640, 480, true}},
      {"no size asked: the least", {steps}, 0, 0, {160, 120, true}},
      {"above every range: the largest", {steps}, 5000, 4000, {1280, 960, true}},
      {"equally near: the first found", {{300, 200, 300, 200, 1, 1}, {500, 400, 500, 400, 1, 1}}, 400, 300, {300, 200, true}},
      {"an exact size in a later range ends the search", {{300, 200, 300, 200, 1, 1}, {400, 300, 400, 300, 1, 1}}, 400, 300, {400, 300, false}},
      {"a range without steps offers nothing", {{160, 120, 1280, 960, 0, 120}}, 700, 500, {700, 500, false}},
      {"no ranges: as asked", {}, 700, 500, {700, 500, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChosenCaptureSize chosen = chooseCaptureSize(c.ranges, c.width, c.height);
    EXPECT_EQ(chosen.width, c.chosen.width);
    EXPECT_EQ(chosen.height, c.chosen.height);
    EXPECT_EQ(chosen.nearest, c.chosen.nearest);
  }
}

// Each case installs its devices and writes the log to a file of its own.
class WebcamPlayerTest : public ::testing::Test {
protected:
  void install(std::vector<TestCaptureDeviceSetup> devices) {
    // The device list is kept once made, so it has to be dropped first; otherwise the new devices
    // would stay unseen behind the old names.
    forgetCaptureDevices();
    installCaptureBackend(makeTestCaptureBackend(std::move(devices), opened_));
  }
  void SetUp() override { setLogFilePath(folder_.file("log.txt")); }
  void TearDown() override {
    // Logging leaves the file before the fixture's members go, and the folder that holds it with
    // them.
    setLogFilePath("");
    forgetCaptureDevices();
    // The devices and the kept list are shared by the process, so both are cleared here to keep
    // one test's cameras out of the next.
    installCaptureBackend(nullptr);
  }
  std::string log() const {
    // The file is read afresh at each call and holds all that was logged since SetUp, so in a test
    // of several cases the lines of earlier cases are found as well.
    std::ifstream in(folder_.file("log.txt"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Updates until a frame newer than `after` is in the image.
  static bool waitForFrame(WebcamPlayer& player, uint32_t after) {
    // At most 200 tries 10 ms apart, so about two seconds, after which a camera that sends nothing
    // fails the test instead of hanging it.
    for (int i = 0; i < 200; ++i) {
      // The image changes in update alone, on the calling thread; waiting without it would never
      // see a newer stamp.
      player.update();
      if (player.frameStamp > after) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  test::TempDir folder_;
  // Shared with the backend, which notes each device's opening, stopping and closing here, so the
  // notes can still be read after the players are gone.
  std::shared_ptr<TestCaptureLog> opened_ = std::make_shared<TestCaptureLog>();
};

TestCaptureDeviceSetup camera(const char16_t* name, std::vector<uint32_t> accepted) {
  TestCaptureDeviceSetup device;
  device.name = name;
  device.ranges = {{160, 120, 1280, 960, 160, 120}};
  device.accepted = std::move(accepted);
  // What the device is set to by itself. The player falls back to this size, 320x240, when none of
  // the formats it tries is accepted.
  device.current = {fourccOf("YUY2"), 320, 240, 400'000};
  return device;
}

TEST_F(WebcamPlayerTest, TriesTheFormatsInOrderAndSaysWhichItTook) {
  struct Case {
    const char* what;
    std::vector<uint32_t> accepted;
    int32_t width, height;
    const char* line;
    int32_t imageWidth, imageHeight;
  };
  // The accepted formats are listed against the order of trial: GREY stands before RGB3 and YUYV
  // before YUY2, yet the later one is taken, so the order is the player's and not the device's.
  const Case cases[] = {
      {"RGB24 first", {fourccOf("GREY"), fourccOf("RGB3")}, 640, 480, "Media Type is RGB24 no conversion needed.", 640, 480},
      {"YUY2 before YUYV", {fourccOf("YUYV"), fourccOf("YUY2")}, 640, 480, "Media Type is YUY2 converted to RGB24.", 640, 480},
      {"the grey of its own identifier", {0x38590000u}, 640, 480, "Media Type is Y8 converted to RGB24.", 640, 480},
      {"the nearest size", {fourccOf("UYVY")}, 700, 500, "700x500 not supported, closest supported size is 640x480.", 640, 480},
      {"none taken: the device's own", {fourccOf("MJPG")}, 640, 480, "Capture Device doesn't support 640x480.  Reverting to 320x240.", 320, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install({camera(u"Camera", c.accepted)});
    std::unique_ptr<WebcamPlayer> player(openWebcam(u"Camera", c.width, c.height, false));
    ASSERT_NE(player, nullptr);
    EXPECT_NE(log().find(c.line), std::string::npos) << log();
    // The size is settled when the camera opens, before any frame, so it can be read while there
    // are still no pixels.
    EXPECT_EQ(player->width, c.imageWidth);
    EXPECT_EQ(player->height, c.imageHeight);
    EXPECT_EQ(player->framesPerSecond, 25);
    EXPECT_EQ(player->pixels, nullptr) << "no picture before the first frame";
  }
  // These lines are sought after the loop, in the log that all the cases wrote together.
  EXPECT_NE(log().find("Default Format is set to 320x240."), std::string::npos);
  EXPECT_NE(log().find("fps = 25."), std::string::npos);
}

TEST_F(WebcamPlayerTest, AFormatThatCannotBeReadGivesNoPicture) {
  TestCaptureDeviceSetup device = camera(u"Camera", {fourccOf("YUY2")});
  // The device accepts the format but cannot tell which one it has, so the player cannot learn the
  // size of its frames.
  device.currentReadable = false;
  install({device});
  std::unique_ptr<WebcamPlayer> player(openWebcam(u"Camera", 640, 480, false));
  // The open still succeeds: the caller gets a player of size 0x0 that can be played and updated
  // without error and never shows a frame.
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->width, 0);
  EXPECT_EQ(player->height, 0);
  EXPECT_NE(log().find("Unable to set video size."), std::string::npos);
  EXPECT_EQ(player->play(), 0);
  player->update();
  EXPECT_EQ(player->frameStamp, 0u);
}

TEST_F(WebcamPlayerTest, TheListIsMadeOnceAndNamesKeepTheirLowBytes) {
  install({camera(u"Cam\u00e9ra \u20ac", {}), camera(u"Twin", {}), camera(u"Twin", {})});
  const std::vector<std::u16string> names = listCaptureDevices();
  ASSERT_EQ(names.size(), 3u);
  // Each unit keeps its low byte, extended by its sign: U+00E9 becomes 0xE9 and then U+FFE9,
  // U+20AC becomes 0xAC and then U+FFAC. Units below 0x80, such as the plain letters, stay as they
  // are.
  EXPECT_EQ(names[0], u"Cam\uffe9ra \uffac");
  EXPECT_NE(log().find("3 Device(s) found."), std::string::npos);
  // A device that comes later is not seen.
  installCaptureBackend(makeTestCaptureBackend({camera(u"Later", {})}));
  // The backend was replaced without forgetting the list, unlike in install(), so the old names
  // still answer.
  EXPECT_EQ(listCaptureDevices(), names);
  EXPECT_EQ(openWebcam(u"Later", 640, 480, false), nullptr) << "not listed";
}

TEST_F(WebcamPlayerTest, OfTwoDevicesOfOneNameTheFirstOpens) {
  install({camera(u"Other", {fourccOf("YUY2")}), camera(u"Twin", {fourccOf("YUY2")}),
           camera(u"Twin", {fourccOf("YUY2")})});
  std::unique_ptr<WebcamPlayer> player(openWebcam(u"Twin", 640, 480, false));
  ASSERT_NE(player, nullptr);
  // Indexes count from 0 over the whole list, so the first Twin, after Other, is 1.
  EXPECT_EQ(player->deviceIndex(), 1);
  EXPECT_EQ(openWebcam(u"twin", 640, 480, false), nullptr) << "names compare exactly";
}

TEST_F(WebcamPlayerTest, FramesArriveBottomUpInBlueGreenRedWhilePlaying) {
  TestCaptureDeviceSetup device = camera(u"Camera", {fourccOf("YUY2")});
  // Written as red, green, blue; the image holds the bytes the other way round, so 0x80FF40 is
  // expected as 0x40, 0xFF, 0x80.
  device.colours = {0x80FF40};
  install({device});
  std::unique_ptr<WebcamPlayer> player(openWebcam(u"Camera", 160, 120, false));
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->play(), 0);
  ASSERT_TRUE(waitForFrame(*player, 0));
  ASSERT_NE(player->pixels, nullptr);
  // The picture's bottom-right quarter is black; its bottom row is the
  // image's first.
  const uint8_t* bottomLeft = player->pixel(0, 0);
  // Row 0 is the bottom of the picture, so the black quarter is found at (159, 0) and the colour
  // at (159, 119). With rows top-down the two would be swapped.
  const uint8_t* bottomRight = player->pixel(159, 0);
  const uint8_t* topRight = player->pixel(159, 119);
  EXPECT_EQ(std::vector<int>(bottomLeft, bottomLeft + 3), (std::vector<int>{0x40, 0xFF, 0x80}));
  EXPECT_EQ(std::vector<int>(bottomRight, bottomRight + 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(std::vector<int>(topRight, topRight + 3), (std::vector<int>{0x40, 0xFF, 0x80}));
  EXPECT_FALSE(player->needsFlip());
  EXPECT_EQ(player->type, static_cast<uint32_t>(kImageBgr));
  // The frame taken stays while the next ones arrive.
  const uint8_t* held = player->pixels;
  const uint32_t stamp = player->frameStamp;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(player->pixels, held);
  EXPECT_EQ(player->frameStamp, stamp);
  ASSERT_TRUE(waitForFrame(*player, stamp));
  EXPECT_FALSE(player->ended) << "a camera never ends";
}

TEST_F(WebcamPlayerTest, PauseStopsTheFramesAndHaltEndsThePlayer) {
  install({camera(u"Camera", {fourccOf("YUY2")})});
  std::unique_ptr<WebcamPlayer> player(openWebcam(u"Camera", 160, 120, false));
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->play(), 0);
  ASSERT_TRUE(waitForFrame(*player, 0));
  ASSERT_EQ(player->pause(), 0);
  EXPECT_EQ(player->state, kMediaPaused);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // A frame under way at the pause may still arrive, so it is given time and taken in first. The
  // stamp read after this update is the one that must not move.
  player->update();
  const uint32_t stamp = player->frameStamp;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  player->update();
  EXPECT_EQ(player->frameStamp, stamp) << "no frames while paused";
  ASSERT_EQ(player->play(), 0);
  ASSERT_TRUE(waitForFrame(*player, stamp));
  EXPECT_EQ(player->halt(), 0);
  // A halt is final: playing and pausing are refused from then on, while halting again does
  // nothing and still returns 0.
  EXPECT_EQ(player->play(), -1);
  EXPECT_EQ(player->pause(), -1);
  EXPECT_EQ(player->halt(), 0);
  // One opening and one closing in all, so the pause kept the device open, and the halt closed it
  // while the player object still exists.
  EXPECT_EQ(opened_->lines, (std::vector<std::string>{"open Camera", "stop Camera", "close Camera"}));
}

TEST_F(WebcamPlayerTest, APlayerDestroyedWhileCapturingStopsTheDeviceFirst) {
  install({camera(u"Camera", {fourccOf("YUY2")})});
  for (int i = 0; i < 5; ++i) {
    std::unique_ptr<WebcamPlayer> player(openWebcam(u"Camera", 160, 120, i % 2 == 0));
    ASSERT_NE(player, nullptr);
    player->play();
    // Waits of 0, 15, 30, 45 and 60 ms let the destruction fall at different moments of the
    // capture, from before a first frame may have come to the middle of the stream.
    std::this_thread::sleep_for(std::chrono::milliseconds(i * 15));
  }
  // Five players with three notes each: open, stop and close.
  EXPECT_EQ(opened_->lines.size(), 15u);
}

// The objects own their camera: one that goes halts and deletes it and
// frees its frame's slot; a new index lets the old camera go before the
// new one opens.
TEST_F(WebcamPlayerTest, AWebcamThatGoesTakesItsCameraAndItsSlot) {
  gcInit();
  install({camera(u"Front", {fourccOf("YUY2")}), camera(u"Back", {fourccOf("YUY2")})});
  // Slots are counted from what the shared atlas already holds, not from zero.
  const size_t slotsBefore = textureAtlas().slots().size();
  WebcamRecord webcam{};
  webcamInit(&webcam);
  // Drawn before its index was set: device 0.
  webcamDraw(&webcam.base.base);
  ASSERT_NE(webcam.media, nullptr);
  ASSERT_NE(webcam.slot, nullptr);
  EXPECT_EQ(textureAtlas().slots().size(), slotsBefore + 1);
  webcam.index = 1;
  webcamOnSetIndex(&webcam);
  ASSERT_NE(webcam.media, nullptr);
  // The old slot has to go with the old camera, so that the next draw makes one for the new
  // camera's frames.
  EXPECT_EQ(webcam.slot, nullptr) << "a new camera gets a new slot";
  // Draws once more so that the destruction below has a slot to free as well as a camera.
  webcamDraw(&webcam.base.base);
  webcamDestroy(&webcam);
  EXPECT_EQ(webcam.media, nullptr);
  EXPECT_EQ(webcam.slot, nullptr);
  EXPECT_EQ(textureAtlas().slots().size(), slotsBefore);

  WebcamSourceRecord source{};
  webcamSourceInit(&source);
  // The index was left as the init set it, so this opens the first device, Front.
  webcamSourceOnSetIndex(&source);
  ASSERT_NE(source.media, nullptr);
  webcamSourceDestroy(&source);
  EXPECT_EQ(source.media, nullptr);
  // Front closes before Back opens, so the object never holds two cameras at once. There are no
  // stop notes because none of these cameras was played.
  EXPECT_EQ(opened_->lines, (std::vector<std::string>{"open Front", "close Front", "open Back", "close Back",
                                                      "open Front", "close Front"}));
}

}  // namespace
}  // namespace quarix
