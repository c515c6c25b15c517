// Seeks far into a movie whose stream counts time in 1/90000 s: the
// milliseconds times 90000 outgrow 32 bits after 23.8 s, and a seek
// computed through a 32-bit product lands somewhere else.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/outside_tools.h"
#include "common/temp_dir.h"
#include "media/video/movie_decoder.h"

namespace quarix {
namespace {

// `name` made in `folder` by ffmpeg from a generated source, then opened.
std::unique_ptr<MovieDecoder> makeAndOpen(test::TempDir& folder, const std::string& name, const std::string& source,
                                          const std::string& options) {
  const std::string path = folder.file(name);
  int status = 0;
  test::runCommand("ffmpeg -v error -y -f lavfi -i " + source + " " + options + " '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0);
  FoundMedia found;
  found.path = path;
  std::string error;
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::open(found, error);
  EXPECT_NE(decoder, nullptr) << error;
  return decoder;
}

TEST(MovieSeek, ReachesTimesWhoseStreamUnitsOutgrow32Bits) {
  QUARIX_REQUIRE_TOOL("ffmpeg");
  test::TempDir folder;
  struct Clip {
    const char* name;
    const char* options;
  };
  // A key picture every second.
  const Clip clips[] = {{"long.mp4", "-c:v mpeg4 -g 25 -video_track_timescale 90000"},
                        {"long.mov", "-c:v mpeg4 -g 25 -video_track_timescale 90000"},
                        {"long.avi", "-c:v mpeg4 -g 25"}};
  for (const Clip& clip : clips) {
    SCOPED_TRACE(clip.name);
    std::unique_ptr<MovieDecoder> decoder = makeAndOpen(folder, clip.name, "testsrc2=s=32x24:r=25:d=60", clip.options);
    ASSERT_NE(decoder, nullptr);
    for (int64_t target : {1000, 30000, 55000}) {
      SCOPED_TRACE(target);
      ASSERT_TRUE(decoder->seek(target));
      int64_t timeMs = -1;
      ASSERT_TRUE(decoder->next(timeMs));
      // The key picture at or before the time: at most a second before it.
      EXPECT_LE(timeMs, target);
      EXPECT_GE(timeMs, target - 1000);
    }
  }
}

// A container may tell no length. A movie without a single picture is then
// known to be of length 0 at once; one with pictures still decodes every
// picture, the first of them from the packet read to tell the two apart.
TEST(MovieSeek, TellsAMovieWithoutPicturesFromOneOfUnknownLength) {
  QUARIX_REQUIRE_TOOL("ffmpeg");
  test::TempDir folder;
  struct Clip {
    const char* name;
    const char* options;
    int pictures;
  };
  const Clip clips[] = {{"zero.avi", "-frames:v 0 -c:v mpeg4", 0},
                        {"one.avi", "-frames:v 1 -c:v mpeg4", 1},
                        {"stream.m2v", "-frames:v 3 -c:v mpeg2video", 3}};
  for (const Clip& clip : clips) {
    SCOPED_TRACE(clip.name);
    std::unique_ptr<MovieDecoder> decoder = makeAndOpen(folder, clip.name, "color=c=red:s=64x48:r=25:d=1", clip.options);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->holdsNoPictures(), clip.pictures == 0);
    int decoded = 0;
    int64_t timeMs = -1;
    while (decoded <= clip.pictures && decoder->next(timeMs)) ++decoded;
    EXPECT_EQ(decoded, clip.pictures);
    EXPECT_EQ(decoder->hasPicture(), clip.pictures > 0);
  }
}

TEST(MovieSeek, StreamTimesAre64Bit) {
  struct Case {
    int64_t milliseconds;
    int32_t numerator, denominator;
    int64_t expected;
  };
  const Case cases[] = {
      {1500, 1, 600, 900},
      {30000, 1, 90000, 2700000},               // through 2.7e9, above 32 bits
      {86400000, 1, 90000, 7776000000},         // a day: the result too
      {1000, 1, 25, 25},
      {1234, 0, 0, 1234},  // no time base: milliseconds as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    EXPECT_EQ(millisecondsToStreamTime(c.milliseconds, c.numerator, c.denominator), c.expected);
  }
}

}  // namespace
}  // namespace quarix
