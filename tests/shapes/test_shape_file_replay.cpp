// A shape file's draws replayed onto a canvas: what is flattened, filled,
// outlined and stroked, with which settings and in which order, and the
// size of the drawing.
#include <gtest/gtest.h>

#include "recording_canvas.h"
#include "shape_file_writer.h"
#include "shapes/shape_file.h"
#include "shapes/shape_file_replay.h"

namespace quarix {
namespace {

using test::RecordingCanvas;
using test::ShapeStream;

// Uses EXPECT rather than ASSERT because an ASSERT can only return from a void function. After a
// failed read the caller still gets the drawing, with the failure reported here.
ShapeFileDrawing drawingOf(const ShapeStream& stream) {
  const test::Bytes file = test::shapeFile(stream);
  ShapeFileDrawing drawing;
  EXPECT_EQ(readShapeFile(file.data(), file.size(), drawing), ShapeFileResult::kRead);
  return drawing;
}

// Flattening tolerance 0.25, outline width 1 and outline colour black; the first test checks each
// against what the canvas received.
constexpr ShapeFileStyle kBlackOutline{0.25f, 1.0f, 0x000000FFu};

TEST(ShapeFileReplay, FillThenOutlineThenStroke) {
  ShapeStream stream;
  stream.moveTo(0, 0).lineTo(100, 0).lineTo(100, 50).fillColour(0x00FF00FFu);
  stream.strokeWidth(3).cap(1).join(2).miterLimit(5).strokeColour(0x80FF40FFu).dashes({10, 5}).draw().end();
  RecordingCanvas canvas;
  replayShapeFile(drawingOf(stream), kBlackOutline, canvas);
  // The path is flattened once and the result serves the fill and both strokes. The outline comes
  // before the file's own stroke, so that stroke lies on top.
  ASSERT_EQ(canvas.sequence(), "flatten fill stroke stroke");
  EXPECT_EQ(canvas.calls[0].commands, 3u);
  EXPECT_EQ(canvas.calls[0].tolerance, 0.25f);
  EXPECT_EQ(canvas.calls[1].colour, 0x00FF00FFu);
  EXPECT_EQ(canvas.calls[1].fillRule, 0);

  // The file sets cap 1, join 2 and miter limit 5, but those belong to its stroke alone: the
  // outline takes only width and colour from the style and keeps 0, 1 and 10 for the rest.
  const ShapeFileStroke& outline = canvas.calls[2].stroke;
  EXPECT_TRUE(outline.closed) << "the outline closes the path";
  EXPECT_EQ(outline.width, 1.0f);
  EXPECT_EQ(outline.colour, 0x000000FFu);
  EXPECT_EQ(outline.cap, 0);
  EXPECT_EQ(outline.join, 1);
  EXPECT_EQ(outline.miterLimit, 10.0f);
  // The path measures 100 + 50 = 150, yet the outline and the stroke are both given a length of 1.
  EXPECT_EQ(outline.length, 1.0f);
  EXPECT_EQ(outline.type, 0);

  const ShapeFileStroke& stroke = canvas.calls[3].stroke;
  EXPECT_FALSE(stroke.closed);
  EXPECT_EQ(stroke.width, 3.0f);
  EXPECT_EQ(stroke.cap, 1);
  EXPECT_EQ(stroke.join, 2);
  EXPECT_EQ(stroke.miterLimit, 5.0f);
  EXPECT_EQ(stroke.colour, 0x80FF40FFu);
  EXPECT_EQ(stroke.length, 1.0f);
  EXPECT_EQ(stroke.type, 0);
}

TEST(ShapeFileReplay, WhatIsLeftOut) {
  struct Case {
    const char* name;
    ShapeStream stream;
    ShapeFileStyle style;
    const char* sequence;
  };
  // Each call returns a new stream by value, so the settings one case adds cannot reach the next.
  auto path = [] { return ShapeStream().moveTo(0, 0).lineTo(10, 10); };
  // Flattening happens even when nothing is painted afterwards. A colour counts as absent only
  // when all 32 bits are zero, which is why 0xFFFFFF00, with alpha 0, still gives a stroke call.
  const Case cases[] = {
      {"defaults: a black stroke of width 1 and the outline", path().draw().end(), kBlackOutline,
       "flatten stroke stroke"},
      {"fill on alone fills", path().fillOn().draw().end(), {0.25f, 0, 0}, "flatten fill stroke"},
      {"outline width 0", path().draw().end(), {0.25f, 0.0f, 0x000000FFu}, "flatten stroke"},
      {"outline width below 0", path().draw().end(), {0.25f, -1.0f, 0x000000FFu}, "flatten stroke"},
      {"outline colour 0", path().draw().end(), {0.25f, 2.0f, 0}, "flatten stroke"},
      {"stroke colour 0", path().strokeWidth(4).strokeColour(0).draw().end(), {0.25f, 0, 0}, "flatten"},
      {"stroke width 0", path().strokeWidth(0).draw().end(), {0.25f, 0, 0}, "flatten"},
      {"a transparent stroke colour is not 0", path().strokeColour(0xFFFFFF00u).draw().end(), {0.25f, 0, 0},
       "flatten stroke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCanvas canvas;
    replayShapeFile(drawingOf(c.stream), c.style, canvas);
    EXPECT_EQ(canvas.sequence(), c.sequence);
  }
}

// The first path spans x -20 to 0 and y 5 to 40, the second x 10 to 30 and y 10 to 20. Together
// they run from (-20, 5) to (30, 40), so the second path's fill gets a box 50 wide and 35 high,
// not its own 20 by 10.
TEST(ShapeFileReplay, AFillGetsTheBoxOfEverythingFlattenedSoFar) {
  ShapeStream stream;
  stream.moveTo(-20, 5).lineTo(0, 40).draw();
  stream.moveTo(10, 10).lineTo(30, 20).fillOn().draw().end();
  RecordingCanvas canvas;
  const Vec3 size = replayShapeFile(drawingOf(stream), {0.5f, 0, 0}, canvas);
  // An outline width of 0 keeps outline calls out of the sequence, and the first draw comes before
  // fillOn, so it has no fill.
  ASSERT_EQ(canvas.sequence(), "flatten stroke flatten fill stroke");
  const RecordingCanvas::Call& fill = canvas.calls[3];
  EXPECT_EQ(fill.box[0], -20.0f);
  EXPECT_EQ(fill.box[1], 5.0f);
  EXPECT_EQ(fill.box[2], 50.0f);
  EXPECT_EQ(fill.box[3], 35.0f);
  EXPECT_EQ(size.x, 50.0f);
  EXPECT_EQ(size.y, 35.0f);
  EXPECT_EQ(size.z, 0.0f) << "every point of a file has the third value 1";
}

// With no points there is no smallest or largest coordinate to subtract, so the size has to come
// out as plain zeros.
TEST(ShapeFileReplay, ADrawingOfNothingHasNoSize) {
  RecordingCanvas canvas;
  const Vec3 size = replayShapeFile(drawingOf(ShapeStream().end()), kBlackOutline, canvas);
  EXPECT_EQ(canvas.sequence(), "");
  EXPECT_EQ(size.x, 0.0f);
  EXPECT_EQ(size.y, 0.0f);
  EXPECT_EQ(size.z, 0.0f);
}

}  // namespace
}  // namespace quarix
