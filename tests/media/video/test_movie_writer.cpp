// Movies written frame by frame, read back with ffprobe and ffmpeg: the
// container, the codec, the count and times of the frames, and their
// pixels (rows top-down); the requests a writer refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/outside_tools.h"
#include "common/temp_dir.h"
#include "images/image.h"
#include "media/video/movie_writer.h"

namespace quarix {
namespace {

// Both sides are even because the writer refuses an odd side. The expected probe text repeats 32
// and 24 literally, so a change here must be carried there too.
constexpr int32_t kWidth = 32;
constexpr int32_t kHeight = 24;
// Red, green, blue of each second's colour: bytes that differ.
constexpr uint8_t kColours[3][3] = {{0x80, 0xFF, 0x40}, {0x20, 0x40, 0xC0}, {0xE0, 0x30, 0x90}};

// The colour, with the bottom-right quarter black: a turned picture shows.
void paint(Image& frame, const uint8_t* colour) {
  for (int32_t y = 0; y < frame.height; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) {
      uint8_t* at = frame.pixel(x, y);
      // At 32x24 the black starts at x 16 and y 12. It covers one corner only, so a flip along
      // either axis moves it onto a place where a colour is expected.
      const bool corner = x >= frame.width / 2 && y >= frame.height / 2;
      for (int c = 0; c < 3; ++c) at[c] = corner ? 0 : colour[c];
      at[3] = 255;
    }
  }
}

// Writes `perColour` frames of each colour.
void writeMovie(MovieWriter& writer, int perColour) {
  // A failed ASSERT leaves this helper only, not the test that called it, which goes on to finish
  // and probe a shorter movie.
  Image frame(kImageRgba, kWidth, kHeight);
  for (const auto& colour : kColours) {
    // One image serves the whole movie and is repainted between colours, so the writer must be
    // done with the pixels when addFrame returns; otherwise frames would read back in a later
    // colour.
    paint(frame, colour);
    for (int i = 0; i < perColour; ++i) ASSERT_EQ(writer.addFrame(frame), 0);
  }
}

std::string probe(const std::string& path, const std::string& entries) {
  // Counting makes ffprobe decode the stream, which is what fills nb_read_frames. Without the
  // wrappers the output is plain key=value lines that can be compared as one string.
  return test::runCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries " + entries +
                          " -of default=noprint_wrappers=1 '" + path + "'");
}

// The frames as ffmpeg decodes them, four bytes a pixel, rows top-down.
std::vector<std::vector<uint8_t>> decodedFrames(const std::string& path) {
  // Raw video has no headers, so the output can be cut by size alone, and passthrough keeps ffmpeg
  // from repeating or dropping frames to hold a steady rate.
  const std::string bytes =
      test::runCommand("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgba -vsync passthrough -");
  const size_t frameBytes = static_cast<size_t>(kWidth) * kHeight * 4;
  std::vector<std::vector<uint8_t>> frames;
  // A frame is 32 * 24 * 4 = 3072 bytes. An incomplete tail is left out, so output that was cut
  // short shows as a lower frame count.
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    frames.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + frameBytes));
  }
  return frames;
}

void expectPixel(const std::vector<uint8_t>& frame, int32_t x, int32_t y, const uint8_t* colour) {
  const uint8_t* at = frame.data() + (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
  // The codec is lossy and stores brightness and colour apart, so channels may come back up to 8
  // off. The colours differ by far more than that.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(at[c], colour[c], 8) << "channel " << c << " at " << x << "," << y;
}

TEST(MovieWriter, WritesAQuickTimeMovieWhoseFramesReadBack) {
  QUARIX_REQUIRE_TOOL("ffprobe");
  QUARIX_REQUIRE_TOOL("ffmpeg");
  test::TempDir folder;
  const std::string path = folder.file("written.mov");
  std::unique_ptr<MovieWriter> writer(MovieWriter::create(path, kWidth, kHeight, 10));
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->needsFlip());
  EXPECT_EQ(writer->framesPerSecond, 10);
  writeMovie(*writer, 10);
  ASSERT_EQ(writer->finishWriting(), 0);
  EXPECT_EQ(probe(path, "format=format_name"), "format_name=mov,mp4,m4a,3gp,3g2,mj2\n");
  // The lines come in ffprobe's own order, not in the order asked for: the duration stands before
  // the frame count.
  EXPECT_EQ(probe(path, "stream=codec_name,width,height,nb_read_frames,duration"),
            "codec_name=mpeg4\nwidth=32\nheight=24\nduration=3.000000\nnb_read_frames=30\n");
  const auto frames = decodedFrames(path);
  ASSERT_EQ(frames.size(), 30u);
  const uint8_t black[3] = {0, 0, 0};
  for (int second = 0; second < 3; ++second) {
    // The first and last frame of each second are the ones next to a colour change, so movie time
    // slipping by a single frame shows here. Second 1 is checked at frames 10 and 19.
    for (int i : {0, 9}) {
      SCOPED_TRACE("second " + std::to_string(second) + ", frame " + std::to_string(i));
      const auto& frame = frames[static_cast<size_t>(second * 10 + i)];
      expectPixel(frame, 2, 2, kColours[second]);
      expectPixel(frame, kWidth - 3, 2, kColours[second]);
      expectPixel(frame, 2, kHeight - 3, kColours[second]);
      expectPixel(frame, kWidth - 3, kHeight - 3, black);
    }
  }
}

// A frame lasts 600 / rate units of 1/600 s, the division's remainder lost.
TEST(MovieWriter, AFrameLastsWholeUnitsOfItsRate) {
  QUARIX_REQUIRE_TOOL("ffprobe");
  struct Case {
    int32_t rate;
    const char* duration;  // of 7 frames
  };
  // 25 gives 600 / 25 = 24 units, and 7 * 24 / 600 = 0.28 s. 7 gives 85 units, the remainder 5
  // lost, so seven frames last 595 / 600 = 0.991667 s and not a full second. 600 gives the
  // shortest frame, one unit.
  const Case cases[] = {{25, "duration=0.280000\n"}, {7, "duration=0.991667\n"}, {600, "duration=0.011667\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    test::TempDir folder;
    const std::string path = folder.file("rate.mov");
    std::unique_ptr<MovieWriter> writer(MovieWriter::create(path, kWidth, kHeight, c.rate));
    ASSERT_NE(writer, nullptr);
    Image frame(kImageRgba, kWidth, kHeight);
    paint(frame, kColours[0]);
    for (int i = 0; i < 7; ++i) ASSERT_EQ(writer->addFrame(frame), 0);
    ASSERT_EQ(writer->finishWriting(), 0);
    EXPECT_EQ(probe(path, "stream=duration"), c.duration);
  }
}

// A writer that goes without finishWriting still leaves a whole movie.
TEST(MovieWriter, AWriterThatGoesFinishesItsMovie) {
  QUARIX_REQUIRE_TOOL("ffprobe");
  test::TempDir folder;
  const std::string path = folder.file("unfinished.mov");
  {
    std::unique_ptr<MovieWriter> writer(MovieWriter::create(path, kWidth, kHeight, 10));
    ASSERT_NE(writer, nullptr);
    writeMovie(*writer, 2);
  }
  // Three colours of two frames each. The inner block has ended, so the writer is gone and its
  // file complete before ffprobe reads it.
  EXPECT_EQ(probe(path, "stream=nb_read_frames"), "nb_read_frames=6\n");
}

TEST(MovieWriter, RefusesWhatItCannotWrite) {
  test::TempDir folder;
  struct Case {
    const char* what;
    std::string path;
    int32_t width, height, rate;
  };
  // Each case spoils one value of a request that is otherwise fine, so the refusal can come from
  // that value only. 8194 and -2 are even, which keeps them apart from the odd side, and at 601 a
  // frame would last 600 / 601 = 0 whole units.
  const Case cases[] = {
      {"no width", folder.file("a.mov"), 0, 24, 10},
      {"a negative height", folder.file("a.mov"), 32, -2, 10},
      {"an odd side", folder.file("a.mov"), 33, 24, 10},
      {"a side too large", folder.file("a.mov"), 8194, 24, 10},
      {"no rate", folder.file("a.mov"), 32, 24, 0},
      {"a rate above 600", folder.file("a.mov"), 32, 24, 601},
      {"a folder that does not exist", folder.file("none/a.mov"), 32, 24, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<MovieWriter> writer(MovieWriter::create(c.path, c.width, c.height, c.rate));
    EXPECT_EQ(writer, nullptr);
  }
}

TEST(MovieWriter, RefusesFramesItCannotTake) {
  test::TempDir folder;
  std::unique_ptr<MovieWriter> writer(MovieWriter::create(folder.file("frames.mov"), kWidth, kHeight, 10));
  ASSERT_NE(writer, nullptr);
  // Two more pixels keep the width even, so it is refused for not matching the movie.
  Image wide(kImageRgba, kWidth + 2, kHeight);
  Image bgr(kImageBgr, kWidth, kHeight);
  Image right(kImageRgba, kWidth, kHeight);
  EXPECT_EQ(writer->addFrame(wide), -1);
  EXPECT_EQ(writer->addFrame(bgr), -1);
  // A refused frame does not spoil the movie: the next good one is still taken and the movie can
  // be finished.
  EXPECT_EQ(writer->addFrame(right), 0);
  EXPECT_EQ(writer->finishWriting(), 0);
  EXPECT_EQ(writer->addFrame(right), -1) << "after the end";
  EXPECT_EQ(writer->finishWriting(), -1) << "twice";
}

}  // namespace
}  // namespace quarix
