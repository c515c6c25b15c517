#pragma once
// Captures what the logger writes while a test runs: points the log at a
// temporary file and reads it back.

#include <string>

#include "common/temp_dir.h"
#include "support/log.h"

namespace quarix::test {

class LogCapture {
public:
  LogCapture() : path_(dir_.file("log.txt")) { setLogFilePath(path_); }
  ~LogCapture() { setLogFilePath(std::string()); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string text() const { return readFile(path_); }

private:
  TempDir dir_;
  std::string path_;
};

}  // namespace quarix::test
