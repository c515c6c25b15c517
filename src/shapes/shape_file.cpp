#include "shapes/shape_file.h"

#include <cmath>
#include <cstring>

#include "support/buffer_compression.h"
#include "support/memory.h"

namespace quarix {
namespace {

constexpr const char* kSourceName = "shapes\\shape_file";

enum ShapeOpcode : uint8_t {
  kOpEnd = 0,
  kOpMoveTo = 1,
  kOpLineTo = 2,
  kOpCubicTo = 3,
  kOpDraw = 4,
  kOpFillOn = 5,
  kOpStrokeWidth = 6,
  kOpStrokeCap = 7,
  kOpStrokeJoin = 8,
  kOpMiterLimit = 9,
  kOpStrokeColour = 10,
  kOpDashes = 11,
  kOpUnusedReal = 12,
  kOpFillColour = 13,
  kOpFillRule = 14,
  kOpUnusedFourReals = 15,
  kOpUnusedFiveReals = 16,
  kOpUnusedStops = 17,
};

// Section flags & 0xF: 1 zlib, 2 to 4 bzip2, anything else stored.
enum class Compression { kStored, kZlib, kBzip2 };

Compression compressionOf(uint32_t flags) {
  switch (flags & 0xFu) {
    case 1:
      return Compression::kZlib;
    case 2:
    case 3:
    case 4:
      return Compression::kBzip2;
    default:
      return Compression::kStored;
  }
}

// The bytes not yet read. Every read checks that enough are left first.
struct Cursor {
  const uint8_t* at;
  size_t left;
};

void need(const Cursor& cursor, size_t bytes) {
  if (cursor.left < bytes) throw ShapeFileError(kShapeFileReadPastEof);
}

void skip(Cursor& cursor, size_t bytes) {
  need(cursor, bytes);
  cursor.at += bytes;
  cursor.left -= bytes;
}

uint8_t readU8(Cursor& cursor) {
  need(cursor, 1);
  const uint8_t value = *cursor.at;
  skip(cursor, 1);
  return value;
}

uint32_t readU32BE(Cursor& cursor) {
  need(cursor, 4);
  const uint8_t* b = cursor.at;
  const uint32_t value = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  skip(cursor, 4);
  return value;
}

uint64_t readU64BE(Cursor& cursor) {
  const uint64_t high = readU32BE(cursor);
  return (high << 32) | readU32BE(cursor);
}

float readF32BE(Cursor& cursor) {
  const uint32_t bits = readU32BE(cursor);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A value the geometry computes with: NaN or an infinity would reach the
// flattening's subdivision and the stroke's circle tables.
float readFinite(Cursor& cursor) {
  const float value = readF32BE(cursor);
  if (!std::isfinite(value)) throw ShapeFileError(kShapeFileNotFinite);
  return value;
}

uint32_t readColour(Cursor& cursor) { return readU32BE(cursor); }  // r, g, b, a: 0xRRGGBBAA

// A count of `each`-byte entries: refused before anything is made for it
// when the bytes left cannot hold that many.
uint32_t readCount(Cursor& cursor, size_t each) {
  const uint32_t count = readU32BE(cursor);
  if (count > cursor.left / each) throw ShapeFileError(kShapeFileReadPastEof);
  return count;
}

Vec3 readPoint(Cursor& cursor) {
  const float x = readFinite(cursor);
  const float y = readFinite(cursor);
  return {x, y, 1.0f};
}

PathCommand readCommand(Cursor& cursor, uint8_t opcode) {
  PathCommand command{};
  command.p1 = readPoint(cursor);
  if (opcode == kOpMoveTo) {
    command.kind = kPathMoveTo;
  } else if (opcode == kOpLineTo) {
    command.kind = kPathLineTo;
  } else {
    command.kind = kPathCubicTo;
    command.p2 = readPoint(cursor);
    command.p3 = readPoint(cursor);
  }
  return command;
}

// One opcode other than the end, into the draw being gathered.
void readOpcode(Cursor& cursor, uint8_t opcode, ShapeFileDraw& draw, ShapeFileDrawing& drawing) {
  switch (opcode) {
    case kOpMoveTo:
    case kOpLineTo:
    case kOpCubicTo:
      draw.commands.push_back(readCommand(cursor, opcode));
      return;
    case kOpDraw:
      if (!draw.commands.empty()) drawing.draws.push_back(std::move(draw));
      draw = ShapeFileDraw{};
      return;
    case kOpFillOn:
      draw.fill = true;
      return;
    case kOpStrokeWidth:
      draw.strokeWidth = readFinite(cursor);
      return;
    case kOpStrokeCap:
      draw.cap = readU8(cursor);
      return;
    case kOpStrokeJoin:
      draw.join = readU8(cursor);
      return;
    case kOpMiterLimit:
      draw.miterLimit = readFinite(cursor);
      return;
    case kOpStrokeColour:
      draw.strokeColour = readColour(cursor);
      return;
    case kOpDashes: {
      const uint32_t count = readCount(cursor, 4);
      draw.dashes.clear();
      draw.dashes.reserve(count);
      for (uint32_t i = 0; i < count; ++i) draw.dashes.push_back(readF32BE(cursor));
      return;
    }
    case kOpUnusedReal:
      skip(cursor, 4);
      return;
    case kOpFillColour:
      draw.fillColour = readColour(cursor);
      draw.fill = true;
      return;
    case kOpFillRule:
      draw.fillRule = readU8(cursor);
      return;
    case kOpUnusedFourReals:
      skip(cursor, 16);
      return;
    case kOpUnusedFiveReals:
      skip(cursor, 20);
      return;
    case kOpUnusedStops:
      skip(cursor, size_t{readCount(cursor, 8)} * 8);  // a real and four bytes each
      return;
    default:
      return;  // 18 to 255: no operands
  }
}

// The draws of the whole stream, or a throw.
ShapeFileDrawing readOpcodes(Cursor cursor) {
  if (cursor.left == 0) throw ShapeFileError(kShapeFileReadPastEof);
  ShapeFileDrawing drawing;
  ShapeFileDraw draw;
  for (;;) {
    const uint8_t opcode = readU8(cursor);
    if (opcode == kOpEnd) return drawing;
    readOpcode(cursor, opcode, draw, drawing);
    // A well-formed stream always ends with opcode 0.
    if (cursor.left == 0) throw ShapeFileError(kShapeFileReadPastEof);
  }
}

// A tracked buffer, freed when it goes out of scope.
struct TrackedBuffer {
  uint8_t* data = nullptr;
  size_t length = 0;
  ~TrackedBuffer() { trackedFree(data, kSourceName); }
};

}  // namespace

ShapeFileResult readShapeFile(const uint8_t* bytes, size_t size, ShapeFileDrawing& drawing) {
  drawing.draws.clear();
  Cursor cursor{bytes, bytes != nullptr ? size : 0};
  need(cursor, kShapeFileHeaderBytes);
  const uint32_t magic = readU32BE(cursor);
  readU32BE(cursor);  // the version: not checked
  if (magic != kShapeFileMagic || cursor.left < kShapeSectionHeaderBytes) return ShapeFileResult::kNotAShapeFile;

  const uint64_t sectionLength = readU64BE(cursor);
  readU32BE(cursor);  // the section's CRC: not checked
  const uint32_t flags = readU32BE(cursor);
  // The length counts the section's own header: less than that, or more
  // than the bytes that follow it, cannot be read.
  if (sectionLength < kShapeSectionHeaderBytes || sectionLength - kShapeSectionHeaderBytes > cursor.left) {
    throw ShapeFileError(kShapeFileReadPastEof);
  }
  const Cursor payload{cursor.at, static_cast<size_t>(sectionLength - kShapeSectionHeaderBytes)};

  const Compression compression = compressionOf(flags);
  if (compression == Compression::kStored) {
    drawing = readOpcodes(payload);
    return ShapeFileResult::kRead;
  }
  TrackedBuffer buffer;
  buffer.length = payload.left;
  buffer.data = static_cast<uint8_t*>(trackedMalloc(payload.left + 1, kSourceName));
  if (buffer.data == nullptr) return ShapeFileResult::kCannotUncompress;
  if (payload.left > 0) std::memcpy(buffer.data, payload.at, payload.left);
  const int uncompressed = compression == Compression::kZlib ? zipUncompress(buffer.data, buffer.length)
                                                             : bzipDecompress(buffer.data, buffer.length);
  if (uncompressed != 0) return ShapeFileResult::kCannotUncompress;
  drawing = readOpcodes({buffer.data, buffer.length});
  return ShapeFileResult::kRead;
}

}  // namespace quarix
