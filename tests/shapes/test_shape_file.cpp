// The shape file reader on files the writer makes: the header and section,
// each body, every opcode and the state each draw starts from, and each
// way a file is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "shape_file_writer.h"
#include "shapes/shape_file.h"

namespace quarix {
namespace {

using test::Bytes;
using test::ShapeStream;
using test::shapeFile;
using test::shapeFileAround;

// The reader's result, or the text it threw.
struct Outcome {
  // Keeps this start value when the reader throws, so it means something only while thrown is
  // empty.
  ShapeFileResult result = ShapeFileResult::kRead;
  std::string thrown;
  ShapeFileDrawing drawing;
};

// Turns a ShapeFileError into text so that one table can hold both ways of refusing a file.
// Another kind of exception is not caught and fails the test.
Outcome readBytes(const Bytes& bytes) {
  Outcome outcome;
  try {
    outcome.result = readShapeFile(bytes.data(), bytes.size(), outcome.drawing);
  } catch (const ShapeFileError& error) {
    outcome.thrown = error.what();
  }
  return outcome;
}

// The checks here are EXPECTs, so a drawing comes back even after a failure. Callers must
// therefore ASSERT the number of draws before they index into them.
ShapeFileDrawing readWell(const Bytes& bytes) {
  Outcome outcome = readBytes(bytes);
  EXPECT_EQ(outcome.thrown, "");
  EXPECT_EQ(outcome.result, ShapeFileResult::kRead);
  return outcome.drawing;
}

ShapeFileDrawing readStream(const ShapeStream& stream) { return readWell(shapeFile(stream)); }

// A triangle drawn once, with every setting away from its start value.
ShapeStream styledTriangle() {
  ShapeStream stream;
  stream.moveTo(0, 0).lineTo(100, 0).cubicTo(100, 50, 110, 10, 120, 40);
  // The settings come after the commands and still count, because a draw takes the state as it
  // stands when its opcode is reached. No separate fill opcode is written: setting the colour is
  // expected to turn filling on.
  stream.fillColour(0x10203040u).fillRule(4).strokeWidth(2.5f).cap(2).join(0).miterLimit(4.0f);
  stream.strokeColour(0xA0B0C0D0u).dashes({10, 5});
  stream.draw().end();
  return stream;
}

// The first two ASSERTs guard the indexing that follows. They leave only this helper, so a loop
// over several files goes on with the next one.
void expectStyledTriangle(const ShapeFileDrawing& drawing) {
  ASSERT_EQ(drawing.draws.size(), 1u);
  const ShapeFileDraw& draw = drawing.draws[0];
  ASSERT_EQ(draw.commands.size(), 3u);
  EXPECT_EQ(draw.commands[0].kind, kPathMoveTo);
  EXPECT_EQ(draw.commands[1].kind, kPathLineTo);
  EXPECT_EQ(draw.commands[1].p1.x, 100.0f);
  const PathCommand& cubic = draw.commands[2];
  EXPECT_EQ(cubic.kind, kPathCubicTo);
  // The end point first in the file and in p1; the controls follow in order.
  EXPECT_EQ(cubic.p1.x, 100.0f);
  EXPECT_EQ(cubic.p1.y, 50.0f);
  EXPECT_EQ(cubic.p2.x, 110.0f);
  EXPECT_EQ(cubic.p2.y, 10.0f);
  EXPECT_EQ(cubic.p3.x, 120.0f);
  EXPECT_EQ(cubic.p3.y, 40.0f);
  // The z of the points is 1 although the stroke width is 2.5; the width travels in the draw's own
  // field and is not put into the points.
  for (const PathCommand& command : draw.commands) EXPECT_EQ(command.p1.z, 1.0f);
  EXPECT_EQ(cubic.p2.z, 1.0f);
  EXPECT_EQ(cubic.p3.z, 1.0f);
  // A command without controls leaves p2 at zero, its z included, unlike the cubic, whose controls
  // have a z of 1.
  EXPECT_EQ(draw.commands[0].p2.x, 0.0f);
  EXPECT_EQ(draw.commands[0].p2.z, 0.0f);
  EXPECT_TRUE(draw.fill);
  EXPECT_EQ(draw.fillColour, 0x10203040u);
  EXPECT_EQ(draw.fillRule, 4);
  EXPECT_EQ(draw.strokeWidth, 2.5f);
  EXPECT_EQ(draw.cap, 2);
  EXPECT_EQ(draw.join, 0);
  EXPECT_EQ(draw.miterLimit, 4.0f);
  EXPECT_EQ(draw.strokeColour, 0xA0B0C0D0u);
  EXPECT_EQ(draw.dashes, (std::vector<float>{10, 5}));
  EXPECT_FALSE(draw.closed);
}

TEST(ShapeFile, EveryBodyGivesTheSameDrawing) {
  struct Case {
    uint32_t flags;
    const char* body;
  };
  // Only the low four bits choose the body: 0x11 & 15 is 1, so zlib, and 0xFFFFFFF2 & 15 is 2, so
  // bzip2. The values 2 to 4 all mean bzip2, and 5 to 15 are stored like 0.
  const Case cases[] = {
      {0, "stored"},         {1, "zlib"},           {2, "bzip2"},
      {3, "bzip2"},          {4, "bzip2"},          {5, "stored (5 to 15)"},
      {15, "stored (15)"},   {0x11, "zlib (only the low four bits count)"},
      {0xFFFFFFF2u, "bzip2 (high bits set)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + ": " + c.body);
    expectStyledTriangle(readWell(shapeFile(styledTriangle(), c.flags)));
  }
}

TEST(ShapeFile, EveryDrawStartsFromTheStartState) {
  ShapeStream stream;
  stream.moveTo(1, 2).lineTo(3, 4).fillOn().strokeWidth(7).draw();
  // Sets nothing of its own, so whatever the second draw holds is either the start state or
  // something leaked from the first.
  stream.moveTo(5, 6).lineTo(7, 8).draw().end();
  const ShapeFileDrawing drawing = readStream(stream);
  ASSERT_EQ(drawing.draws.size(), 2u);
  EXPECT_TRUE(drawing.draws[0].fill);
  EXPECT_EQ(drawing.draws[0].fillColour, 0xFFFFFFFFu) << "opcode 5 alone fills in white";
  EXPECT_EQ(drawing.draws[0].strokeWidth, 7.0f);
  const ShapeFileDraw& second = drawing.draws[1];
  ASSERT_EQ(second.commands.size(), 2u) << "the commands of a draw are its own";
  EXPECT_EQ(second.commands[0].p1.x, 5.0f);
  EXPECT_FALSE(second.fill);
  EXPECT_EQ(second.fillColour, 0xFFFFFFFFu);
  EXPECT_EQ(second.fillRule, 0);
  EXPECT_EQ(second.strokeWidth, 1.0f);
  EXPECT_EQ(second.strokeColour, 0x000000FFu);
  EXPECT_EQ(second.cap, 0);
  EXPECT_EQ(second.join, 1);
  EXPECT_EQ(second.miterLimit, 10.0f);
  EXPECT_TRUE(second.dashes.empty());
}

TEST(ShapeFile, SettingsLastUntilTheirDrawOnly) {
  // Settings before a draw that has no commands are reset all the same.
  ShapeStream stream;
  stream.fillColour(0x11111111u).strokeWidth(9).draw();
  // The draw above has no commands and leaves no entry, so this one becomes draws[0]. Its width of
  // 1 and missing fill show that the empty draw still reset the state.
  stream.moveTo(0, 0).lineTo(1, 1).draw().end();
  const ShapeFileDrawing drawing = readStream(stream);
  ASSERT_EQ(drawing.draws.size(), 1u) << "a draw without commands draws nothing";
  EXPECT_FALSE(drawing.draws[0].fill);
  EXPECT_EQ(drawing.draws[0].strokeWidth, 1.0f);
}

// Commands reach the drawing only through a draw opcode. Those still pending at the end opcode are
// dropped without an error.
TEST(ShapeFile, CommandsAfterTheLastDrawAreNotDrawn) {
  ShapeStream stream;
  stream.moveTo(0, 0).lineTo(1, 1).end();
  EXPECT_TRUE(readStream(stream).draws.empty());
}

TEST(ShapeFile, OpcodesReadAndNotUsedTakeTheirOperands) {
  // After each, a move must be read as the next opcode with its own operands.
  struct Case {
    const char* name;
    void (*write)(ShapeStream&);
  };
  // The first row passes NaN on purpose: an operand that is read and not used is not checked for
  // being finite, unlike the numbers the geometry takes.
  const Case cases[] = {
      {"12: one real", [](ShapeStream& s) { s.unusedReal(std::nanf("")); }},
      {"15: four reals", [](ShapeStream& s) { s.unusedFourReals(); }},
      {"16: five reals", [](ShapeStream& s) { s.unusedFiveReals(); }},
      {"17: two entries of a real and four bytes", [](ShapeStream& s) { s.unusedStops(2); }},
      {"17: no entries", [](ShapeStream& s) { s.unusedStops(0); }},
      {"11: dashes", [](ShapeStream& s) { s.dashes({1, 2, 3}); }},
      {"18: no operands", [](ShapeStream& s) { s.op(18); }},
      {"255: no operands", [](ShapeStream& s) { s.op(255); }},
      {"200 then 1: the byte after it is the next opcode", [](ShapeStream& s) { s.op(200); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeStream stream;
    c.write(stream);
    // Serves as an alignment check: if the opcode before it took too few or too many bytes, the
    // reader would start in the wrong place and these coordinates would not come out as written.
    stream.moveTo(3, 4).lineTo(5, 6).draw().end();
    const ShapeFileDrawing drawing = readStream(stream);
    ASSERT_EQ(drawing.draws.size(), 1u);
    ASSERT_EQ(drawing.draws[0].commands.size(), 2u);
    EXPECT_EQ(drawing.draws[0].commands[0].p1.x, 3.0f);
    EXPECT_EQ(drawing.draws[0].commands[1].p1.y, 6.0f);
  }
}

// An empty drawing is a good result, told apart from a refusal by kRead and no thrown text.
TEST(ShapeFile, OnlyTheEndOpcodeIsAnEmptyDrawing) {
  const Outcome outcome = readBytes(shapeFile(ShapeStream().end()));
  EXPECT_EQ(outcome.thrown, "");
  EXPECT_EQ(outcome.result, ShapeFileResult::kRead);
  EXPECT_TRUE(outcome.drawing.draws.empty());
}

// The length must not be larger than the number of bytes, since the end iterator is formed without
// a check.
Bytes prefix(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); }

TEST(ShapeFile, HeadersThatAreRefused) {
  const Bytes good = shapeFile(ShapeStream().moveTo(0, 0).lineTo(1, 1).draw().end());
  // A stream of one byte keeps the lengths below easy to follow: the section length counts its own
  // 16-byte header, so 17 is exact, 18 is one too many, 16 leaves no payload and 15 is shorter
  // than the header itself.
  const Bytes stream = ShapeStream().end().bytes();
  struct Case {
    const char* name;
    Bytes file;
    ShapeFileResult result;
    const char* thrown;
  };
  // Fewer than 8 bytes throw, while 8 to 23 bytes are reported as not a shape file; the payload
  // starts at 24, after 8 bytes of header and 16 of section header. The five-byte bodies use 16 +
  // 5 = 21, so their length is right and only unpacking can fail. The zlib file cut at 30 bytes
  // has 6 left of its payload, and the length check refuses it before unpacking.
  const Case cases[] = {
      {"empty", {}, ShapeFileResult::kRead, "Read past EOF"},
      {"7 bytes", prefix(good, 7), ShapeFileResult::kRead, "Read past EOF"},
      {"8 bytes: no section header", prefix(good, 8), ShapeFileResult::kNotAShapeFile, ""},
      {"23 bytes", prefix(good, 23), ShapeFileResult::kNotAShapeFile, ""},
      {"another magic", shapeFileAround(stream, 0, 17, 0x627A3221u), ShapeFileResult::kNotAShapeFile, ""},
      {"another magic, 8 bytes", prefix(shapeFileAround(stream, 0, 17, 0x89504E47u), 8),
       ShapeFileResult::kNotAShapeFile, ""},
      {"a section without its payload", prefix(good, 24), ShapeFileResult::kRead, "Read past EOF"},
      {"a section length of 0", shapeFileAround(stream, 0, 0), ShapeFileResult::kRead, "Read past EOF"},
      {"a section length of 15", shapeFileAround(stream, 0, 15), ShapeFileResult::kRead, "Read past EOF"},
      {"a section length one past the bytes", shapeFileAround(stream, 0, 18), ShapeFileResult::kRead,
       "Read past EOF"},
      {"the largest section length", shapeFileAround(stream, 0, UINT64_MAX), ShapeFileResult::kRead,
       "Read past EOF"},
      {"an empty payload", shapeFileAround({}, 0, 16), ShapeFileResult::kRead, "Read past EOF"},
      {"a zlib body that is not zlib", shapeFileAround({1, 2, 3, 4, 5}, 1, 21), ShapeFileResult::kCannotUncompress,
       ""},
      {"a bzip2 body that is not bzip2", shapeFileAround({'B', 'Z', 'h', '9', 0}, 2, 21),
       ShapeFileResult::kCannotUncompress, ""},
      {"an empty zlib body", shapeFileAround({}, 1, 16), ShapeFileResult::kCannotUncompress, ""},
      {"a truncated zlib body", prefix(shapeFile(styledTriangle(), 1), 30), ShapeFileResult::kRead,
       "Read past EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = readBytes(c.file);
    EXPECT_EQ(outcome.thrown, c.thrown);
    // A throw leaves the result at its start value, so it is compared only when nothing was
    // thrown. The kRead in the throwing rows just fills the column.
    if (outcome.thrown.empty()) {
      EXPECT_EQ(outcome.result, c.result);
    }
    // A refused file must leave no draws behind, whichever way it was refused.
    EXPECT_TRUE(outcome.drawing.draws.empty());
  }
}

TEST(ShapeFile, ABodyCutShortInsideTheStream) {
  // The section length is honoured: bytes after the section are not read.
  Bytes body = ShapeStream().moveTo(0, 0).lineTo(1, 1).draw().end().bytes();
  // The length stops one byte before the end opcode. That byte is still in the file, so reading
  // past the section would succeed and hide the error.
  const Bytes file = shapeFileAround(body, 0, 16 + body.size() - 1);
  EXPECT_EQ(readBytes(file).thrown, "Read past EOF");
}

TEST(ShapeFile, StreamsThatEndEarly) {
  struct Case {
    const char* name;
    ShapeStream stream;
  };
  // A stream must finish with the end opcode; complete draws before it are not enough. The two
  // huge counts also test the size sum: 0x20000000 entries of 8 bytes are 2^32 bytes, which would
  // wrap to 0 in 32 bits and seem to fit.
  const Case cases[] = {
      {"no end opcode", ShapeStream().moveTo(0, 0).lineTo(1, 1).draw()},
      {"a draw as the last byte", ShapeStream().draw()},
      {"a move without its y", ShapeStream().op(1).reals({1})},
      {"a cubic with five reals", ShapeStream().op(3).reals({1, 2, 3, 4, 5})},
      {"a colour of three bytes", ShapeStream().op(10).byte(1).byte(2).byte(3)},
      {"a cap without its byte", ShapeStream().op(7)},
      {"an unused opcode 16 with four reals", ShapeStream().op(16).reals({1, 2, 3, 4})},
      {"dashes: two promised, one there", ShapeStream().op(11).u32(2).reals({1}).end()},
      {"dashes: a count beyond every byte", ShapeStream().op(11).u32(0xFFFFFFFFu).reals({1}).end()},
      {"stops: a count beyond every byte", ShapeStream().op(17).u32(0x20000000u).reals({1}).end()},
      {"stops: one entry less than promised", ShapeStream().unusedStops(2).op(17).u32(3).reals({1}).u32(0).end()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readBytes(shapeFile(c.stream)).thrown, "Read past EOF");
  }
}

TEST(ShapeFile, NumbersTheGeometryUsesMustBeFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    ShapeStream stream;
  };
  // None of these streams has a draw opcode, so the number must be refused as it is read, not when
  // a draw would use it. The cubic row spoils only its last value, which shows that the check
  // reaches the second control.
  const Case cases[] = {
      {"a move to NaN", ShapeStream().moveTo(nan, 0).end()},
      {"a line to an infinite y", ShapeStream().moveTo(0, 0).lineTo(0, -infinity).end()},
      {"a cubic's second control", ShapeStream().cubicTo(1, 1, 2, 2, 3, infinity).end()},
      {"a stroke width", ShapeStream().strokeWidth(infinity).end()},
      {"a miter limit", ShapeStream().miterLimit(nan).end()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readBytes(shapeFile(c.stream)).thrown, "Not a finite number");
  }
}

}  // namespace
}  // namespace quarix
