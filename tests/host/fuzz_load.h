#pragma once
// The shared body of the load fuzz targets: the bytes become the start
// file of a fresh layer, which is loaded as the engine loads a script (read,
// parse and compile, or read bitcode; declare, verify, check its symbols)
// and then written to /dev/null in place of running: a mutated program is
// never run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/temp_dir.h"
#include "frame_pump.h"

namespace quarix::test {

inline void loadWithoutRunning(const uint8_t* data, size_t size, const char* fileName) {
  static TempDir dir;
  static const bool prepared = [] {
    prepareEngineOnce();
    quarixContext().compilePath = "/dev/null";
    return true;
  }();
  (void)prepared;
  // A new name each time: the file cache keeps what it read under a name.
  static unsigned serial = 0;
  const std::string path = dir.file(std::to_string(++serial) + fileName);
  writeFile(path, std::string(reinterpret_cast<const char*>(data), size));
  auto* layer = new Layer();
  (void)layer->load(utf8StringToWide(path), false);
  delete layer;
  std::remove(path.c_str());
}

}  // namespace quarix::test
