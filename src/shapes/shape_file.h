#pragma once
// The engine's vector-drawing files (".b2d", also read under ".bz2"): an
// 8-byte header (the magic "bz2 " and a version), one section (a 16-byte
// header of length, CRC and flags, then a payload stored or compressed with
// zlib or bzip2), and in the payload a stream of drawing opcodes, all
// numbers big-endian. The reader turns the bytes into the draws they
// describe; shape_file_replay.h turns draws into geometry. It touches no
// script object and no renderer, so it may run on any thread.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "shapes/path_records.h"

namespace quarix {

inline constexpr uint32_t kShapeFileMagic = 0x627A3220;  // "bz2 "
inline constexpr size_t kShapeFileHeaderBytes = 8;
inline constexpr size_t kShapeSectionHeaderBytes = 16;

// The texts the reader throws.
inline constexpr const char* kShapeFileReadPastEof = "Read past EOF";
inline constexpr const char* kShapeFileNotFinite = "Not a finite number";

// Thrown when the bytes end early (also when a count or the section length
// promises more bytes than there are) and when a coordinate, stroke width or
// miter limit is not a finite number.
class ShapeFileError : public std::runtime_error {
public:
  explicit ShapeFileError(const char* text) : std::runtime_error(text) {}
};

// One draw (opcode 4): the commands gathered since the one before and the
// state in force. The defaults are the state at the start and after every draw.
struct ShapeFileDraw {
  std::vector<PathCommand> commands;
  bool fill = false;
  uint32_t fillColour = 0xFFFFFFFFu;
  uint8_t fillRule = 0;  // the shape's fill-rule constants
  float strokeWidth = 1.0f;
  uint32_t strokeColour = 0x000000FFu;
  uint8_t cap = 0;   // butt
  uint8_t join = 1;  // round
  float miterLimit = 10.0f;
  bool closed = false;  // no opcode sets it
  // Read and kept until the draw; nothing applies them to a file's strokes.
  std::vector<float> dashes;
};

// The draws of a file in file order. A draw without commands draws nothing
// and is left out.
struct ShapeFileDrawing {
  std::vector<ShapeFileDraw> draws;
};

enum class ShapeFileResult {
  kRead,
  kNotAShapeFile,      // another magic, or no room for a section header
  kCannotUncompress,
};

// Reads a whole file into `drawing`, which is emptied first and stays empty
// unless the result is kRead. Throws ShapeFileError (see above); fewer than
// 8 bytes is "Read past EOF".
ShapeFileResult readShapeFile(const uint8_t* bytes, size_t size, ShapeFileDrawing& drawing);

}  // namespace quarix
