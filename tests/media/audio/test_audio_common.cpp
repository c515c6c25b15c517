// The player interface's settings, state machine and tags, the choice of
// behaviour by name, and the sizes "spectrum" asks for.
#include <gtest/gtest.h>

#include "media/audio/audio_common.h"
#include "media/audio/audio_factory.h"
#include "media/audio/audio_time.h"
#include "media/audio/spectrum_size.h"

namespace quarix {
namespace {

// Volume is held within 0 to 1 and pitch within 0.5 to 2. Pan is stored unchecked, so code that
// reads it cannot count on a range.
TEST(AudioCommon, SettersClampVolumeAndPitchAndStorePanAsGiven) {
  struct Case {
    float volume, expectedVolume, pitch, expectedPitch;
  };
  const Case cases[] = {
      {-0.5f, 0.0f, 0.1f, 0.5f},  // below the ranges
      {3.0f, 1.0f, 4.0f, 2.0f},   // above them
      {0.25f, 0.25f, 1.5f, 1.5f}, // inside
  };
  for (const Case& c : cases) {
    AudioCommon player;
    player.setVolume(c.volume);
    player.setPitch(c.pitch);
    EXPECT_EQ(player.volume, c.expectedVolume);
    EXPECT_EQ(player.pitch, c.expectedPitch);
  }
  AudioCommon player;
  player.setPan(5.0f);
  EXPECT_EQ(player.pan, 5.0f);
}

// While a sound loads, neither call leaves the loading state; they only set and clear
// playWhenLoaded, so the last call made before loading ends decides.
TEST(AudioCommon, PlayWhileLoadingIsRememberedAndAPauseCancelsIt) {
  AudioCommon player;
  player.state = kAudioLoading;
  player.play();
  EXPECT_EQ(player.state, kAudioLoading);
  EXPECT_TRUE(player.playWhenLoaded);
  player.pause();
  EXPECT_EQ(player.state, kAudioLoading);
  EXPECT_FALSE(player.playWhenLoaded);
}

// Outside loading, each call moves straight to its state. The plain player has no sound behind it,
// so seek, position and spectrum answer -1, even with a null buffer for the values.
TEST(AudioCommon, StateMachineOutsideLoading) {
  AudioCommon player;
  EXPECT_EQ(player.state, kAudioNew);
  player.play();
  EXPECT_EQ(player.state, kAudioPlaying);
  player.pause();
  EXPECT_EQ(player.state, kAudioPaused);
  player.stop();
  EXPECT_EQ(player.state, kAudioStopped);
  int64_t milliseconds = 0;
  EXPECT_EQ(player.seek(0), -1);
  EXPECT_EQ(player.position(milliseconds), -1);
  EXPECT_EQ(player.spectrum(nullptr, 64, 0), -1);
}

// Setting a tag twice joins the values, so replacing one takes an eraseTag first. An erased tag
// reads the same as one never set.
TEST(AudioCommon, SetTagAppendsToAKnownNameAndGetTagOfAnUnknownOneIsEmpty) {
  AudioCommon player;
  player.setTag(u"TITLE", u"A");
  player.setTag(u"TITLE", u"B");
  EXPECT_EQ(player.getTag(u"TITLE"), u"AB");
  EXPECT_EQ(player.getTag(u"ARTIST"), u"");
  player.eraseTag(u"TITLE");
  EXPECT_EQ(player.getTag(u"TITLE"), u"");
}

TEST(AudioFactory, MpegFourAudioIsToldByItsExtensionInAnyCase) {
  struct Case {
    const char16_t* name;
    bool mpeg4;
  };
  const Case cases[] = {
      {u"song.m4a", true},       {u"SONG.M4A", true},    {u"book.m4b", true},  {u"bought.M4p", true},
      {u"song.m4a.mp3", false},  // the last extension counts
      {u"song", false},          // no extension
      {u"dir.m4a/song", false},  // a '/' after the dot: no extension
      {u"song.mp4", false},
  };
  // The length of the name stands in for the name in the message, as a char16_t string has no
  // plain stream output.
  for (const Case& c : cases) EXPECT_EQ(isMpeg4AudioName(c.name), c.mpeg4) << std::u16string(c.name).size();
}

// The size is the smallest power of two that holds the count, kept within the limits: 65 goes up
// to 128, 20000 stops at 8192, and zero or a negative count gives 64.
TEST(AudioSpectrum, SizeIsAPowerOfTwoWithin64And8192) {
  struct Case {
    int32_t count, size;
  };
  const Case cases[] = {{100, 128}, {20000, 8192}, {0, 64}, {-5, 64}, {64, 64}, {65, 128}, {8192, 8192}};
  for (const Case& c : cases) EXPECT_EQ(spectrumSize(c.count), c.size) << c.count;
}

// The round trip at the end needs rounding: 1 ms is 44.1 frames, and cutting down both ways would
// give 44 frames and then 0 ms.
TEST(AudioTime, LongSoundsKeepTheirMilliseconds) {
  // 70 s at 44.1 kHz: the frames times 1000 pass 2^31.
  EXPECT_EQ(framesToMilliseconds(int64_t{44100} * 70, 44100), 70000);
  EXPECT_EQ(millisecondsToFrames(65000, 44100), int64_t{44100} * 65);
  // Thirty hours at 96 kHz.
  EXPECT_EQ(framesToMilliseconds(int64_t{96000} * 108000, 96000), int64_t{108000000});
  // A rate of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(framesToMilliseconds(1000, 0), 0);
  // A seek's millisecond reads back as itself.
  for (int64_t ms : {1, 37, 999, 65001}) EXPECT_EQ(framesToMilliseconds(millisecondsToFrames(ms, 44100), 44100), ms);
}

}  // namespace
}  // namespace quarix
