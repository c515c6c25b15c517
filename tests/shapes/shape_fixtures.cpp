// The shape files the script tests show, written by the tests' writer (the
// bodies are stored, so the bytes depend on nothing but this file):
//   quarix_shape_fixtures write SCRIPTS   (re)writes them under tests/scripts
//   quarix_shape_fixtures check SCRIPTS   fails when a file there differs
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shape_file_writer.h"

namespace {

using quarix::test::Bytes;
using quarix::test::ShapeStream;

// A filled 60 x 40 box stroked in green on three sides: the stroke stays
// open, so only a shape's outline draws the left side.
ShapeStream box() {
  ShapeStream stream;
  stream.fillColour(0x80FF40FFu).moveTo(0, 0).lineTo(60, 0).lineTo(60, 40).lineTo(0, 40);
  stream.strokeWidth(4).strokeColour(0x00FF00FFu).draw();
  return stream;
}

Bytes boxFile() { return quarix::test::shapeFile(ShapeStream(box()).end()); }

struct Fixture {
  const char* path;  // under tests/scripts
  Bytes (*bytes)();
};

const Fixture kFixtures[] = {
    {"window/shapes/box.b2d", boxFile},
    {"shapes/box.b2d", boxFile},
    // The drawing without its end: the reader runs out of bytes.
    {"shapes/cut.b2d",
     [] {
       const Bytes stream = box().bytes();
       return quarix::test::shapeFileAround(stream, quarix::test::kStoredBody, stream.size() + 16);
     }},
    {"shapes/nan.b2d", [] { return quarix::test::shapeFile(ShapeStream().moveTo(0, std::nanf("")).end()); }},
    {"shapes/other.b2d", [] { return quarix::test::shapeFileAround({0}, 0, 17, 0x12345678u); }},
    // zlib by its flags, but not a zlib stream.
    {"shapes/packed.b2d", [] { return quarix::test::shapeFileAround({9, 9, 9}, quarix::test::kZlibBody, 19); }},
};

Bytes readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "write" && std::string(argv[1]) != "check")) {
    std::fprintf(stderr, "usage: quarix_shape_fixtures write|check SCRIPTS_FOLDER\n");
    return 2;
  }
  const bool write = std::string(argv[1]) == "write";
  const std::filesystem::path scripts = argv[2];
  int stale = 0;
  for (const Fixture& fixture : kFixtures) {
    const std::filesystem::path path = scripts / fixture.path;
    const Bytes bytes = fixture.bytes();
    if (write) {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    } else if (readBytes(path) != bytes) {
      std::fprintf(stderr, "%s differs from what the writer makes: run quarix_shape_fixtures write\n",
                   path.string().c_str());
      ++stale;
    }
  }
  return stale == 0 ? 0 : 1;
}
