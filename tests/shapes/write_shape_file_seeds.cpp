// Writes the fuzz target's seeds: shape files from the tests' writer, with
// every body and every opcode.
//   quarix_shape_file_seeds FOLDER
#include <filesystem>
#include <fstream>
#include <string>

#include "shape_file_writer.h"

using quarix::test::Bytes;
using quarix::test::ShapeStream;

namespace {

// Two shapes are drawn. The first passes through the styling, dash, fill and unused operations
// plus the raw opcodes 18 and 255; the second sets no style of its own. The same stream goes into
// each of the three body kinds.
ShapeStream everyOpcode() {
  ShapeStream stream;
  stream.moveTo(0, 0).lineTo(100, 0).cubicTo(100, 50, 110, 10, 120, 40).fillOn().strokeWidth(2).cap(1).join(2);
  stream.miterLimit(4).strokeColour(0x80FF40FFu).dashes({10, 5}).unusedReal(1).fillColour(0x00FF00FFu).fillRule(1);
  stream.unusedFourReals().unusedFiveReals().unusedStops(2).op(18).op(255).draw();
  stream.moveTo(10, 10).lineTo(20, 30).draw().end();
  return stream;
}

void write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  // Binary mode keeps newline bytes from being translated on Windows.
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  // An output stream creates no folders, so the folder must exist before the first write.
  std::filesystem::create_directories(folder);
  write(folder, "stored.b2d", quarix::test::shapeFile(everyOpcode(), quarix::test::kStoredBody));
  write(folder, "zlib.b2d", quarix::test::shapeFile(everyOpcode(), quarix::test::kZlibBody));
  write(folder, "bzip2.b2d", quarix::test::shapeFile(everyOpcode(), quarix::test::kBzip2Body));
  // The smallest seed: a stream holding nothing but its end.
  write(folder, "end_only.b2d", quarix::test::shapeFile(ShapeStream().end()));
  return 0;
}
